#pragma once
// Start-code splitting used by the encoder wrapper (header-only because it is a template).

namespace orvix::recorder {

template <typename F>
void ForEachAnnexBUnit(const uint8_t* data, size_t size, F&& unit) {
  auto startCodeAt = [&](size_t i) -> size_t {
    if (i + 3 <= size && data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) return 3;
    if (i + 4 <= size && data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 0 && data[i + 3] == 1) return 4;
    return 0;
  };
  size_t begin = size;
  for (size_t i = 0; i < size;) {
    const size_t code = startCodeAt(i);
    if (code == 0) {
      ++i;
      continue;
    }
    if (begin < size) {
      size_t end = i;
      while (end > begin && data[end - 1] == 0) --end;  // trailing zeros belong to the next code
      if (end > begin) unit(data + begin, end - begin);
    }
    i += code;
    begin = i;
  }
  if (begin < size) unit(data + begin, size - begin);
}

}  // namespace orvix::recorder
