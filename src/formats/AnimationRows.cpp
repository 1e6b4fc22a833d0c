/*
 * Turns an option's text into a row and builds the row lists of the legs and the torso. Both are
 * bounded by AnimationNames, so neither gives the table's unnamed extra row.
 */
#include "AnimationRows.h"

#include "RunTime.h"

#include <string>

std::optional<std::int32_t> AnimationRowOf(std::string_view Text) {
  // Two digits at most keep stoi from overflowing: "07" is row 7, "25" is refused, and "007" is
  // tried as a name.
  if (!Text.empty() && Text.size() <= 2 && Text.find_first_not_of("0123456789") == std::string_view::npos) {
    const int Row = std::stoi(std::string(Text));
    if (Row < static_cast<int>(AnimationNames.size())) return Row;
    return std::nullopt;
  }
  const std::string Wanted = UpperCase(Text);
  for (std::size_t Row = 0; Row < AnimationNames.size(); ++Row)
    if (Wanted == AnimationNames[Row]) return static_cast<std::int32_t>(Row);
  return std::nullopt;
}

namespace {

std::vector<std::int32_t> RowsWithout(TAnimationPart Other) {
  std::vector<std::int32_t> Rows;
  for (std::int32_t Row = 0; Row < static_cast<std::int32_t>(AnimationNames.size()); ++Row)
    if (PartOfRow(Row) != Other) Rows.push_back(Row);
  return Rows;
}

}  // namespace

const std::vector<std::int32_t>& LegsRows() {
  static const std::vector<std::int32_t> Rows = RowsWithout(TAnimationPart::Torso);
  return Rows;
}

const std::vector<std::int32_t>& TorsoRows() {
  static const std::vector<std::int32_t> Rows = RowsWithout(TAnimationPart::Legs);
  return Rows;
}
