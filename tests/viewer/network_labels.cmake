# Labels of the network matrix's rows: every row paints the real form ("window"), all are
# "network", and the long ones also "slow-network".
foreach(row IN LISTS orvix_network_rows)
  set_tests_properties("${row}" PROPERTIES LABELS "window;network")
endforeach()
foreach(row IN LISTS orvix_network_slow_rows)
  set_tests_properties("${row}" PROPERTIES LABELS "window;network;slow-network")
endforeach()
