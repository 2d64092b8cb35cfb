// Pictures on a worksheet: a PNG placed over a block of cells through the
// sheet's drawing part (xl/drawings/drawingN.xml with the image in
// xl/media/imageN.png, their relationships and content types).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reports/xlsx/cell_ref.h"

namespace korva::xlsx {

class Worksheet;

struct PixelSize {
  int width = 0;
  int height = 0;
};

// The size a PNG declares in its header; nullopt for bytes that are not a
// PNG (a metafile of older data, say) or declare an empty or absurd size.
std::optional<PixelSize> PngSize(const std::vector<uint8_t>& bytes);

// The size of a block of cells in EMU (English metric units, 914400 to the
// inch) as the sheet's column widths and row heights give it.
struct Extent {
  int64_t cx = 0;
  int64_t cy = 0;
};
Extent BlockExtent(Worksheet& ws, const Rect& box);

// Places the PNG `png` on the sheet inside `box`: scaled to fit a small
// margin within the block with its aspect kept, and centred in it. The
// picture moves with its top-left cell. False (error 1004 recorded) when
// the bytes are not a PNG or the sheet's parts cannot take the drawing.
[[nodiscard]] bool AddPicture(Worksheet& ws, const std::vector<uint8_t>& png, const Rect& box,
                              const std::string& name);

}  // namespace korva::xlsx
