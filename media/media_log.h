#pragma once
// The media layer's diagnostic log: every error the decoders and the decode thread drop (a
// decoder that cannot be set up, a unit libavcodec refuses, a picture in a pixel format we do
// not show, a problem the decode thread reports) is told here once, with its cause. Quiet by
// default; QT_LOGGING_RULES="orvix.media=true" turns it on.

#include <QLoggingCategory>

#include <string>

Q_DECLARE_LOGGING_CATEGORY(lcMedia)

namespace orvix {

// libavcodec's words for one of its error codes, as av_err2str gives them.
std::string AvErrorText(int error);

}  // namespace orvix
