#pragma once
// The colours of the console: dark, calm surfaces, light text and one accent. The accent is the
// blue of the form's captions, so drawn art and run-time labels read as one design.

#include <QColor>

namespace orvix::skin {

inline const QColor kBase{16, 19, 24};           // form background
inline const QColor kPanel{24, 28, 35};          // panels that carry controls
inline const QColor kPanelEdge{40, 46, 56};      // panel outlines and bezels
inline const QColor kScreen{0, 0, 0};            // video, edits and the information panel
inline const QColor kFace{34, 40, 49};           // button face, normal
inline const QColor kFaceHover{44, 52, 64};      // button face under the pointer
inline const QColor kFaceDisabled{25, 29, 35};   // button face, disabled
inline const QColor kEdge{54, 62, 74};           // button outline
inline const QColor kAccent{0, 160, 240};        // the one accent colour
inline const QColor kAccentDeep{0, 110, 176};    // pressed face
inline const QColor kText{214, 220, 228};        // glyphs and captions
inline const QColor kTextDim{120, 130, 144};     // secondary captions
inline const QColor kTextDisabled{70, 78, 90};   // glyphs of disabled buttons
inline const QColor kMagenta{255, 0, 255};       // transparent in every skin picture

}  // namespace orvix::skin
