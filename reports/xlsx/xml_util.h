// Small helpers over pugixml for the parts of a workbook.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace korva::xlsx {

// The child `name` of `parent`; created when missing, placed before the first
// child that comes later in `order` (the schema's sequence), so the part
// stays valid for spreadsheet programs that check element order.
pugi::xml_node ChildInOrder(pugi::xml_node parent, const char* name,
                            std::span<const std::string_view> order);

// Value of an attribute in the relationships namespace ("r:id" or another prefix).
std::string RelId(pugi::xml_node node);

// "xl/workbook.xml" + "worksheets/sheet1.xml" -> "xl/worksheets/sheet1.xml".
std::string ResolveTarget(const std::string& fromPart, const std::string& target);
// The relationships part of a part: "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels".
std::string RelsPartOf(const std::string& part);
// Target text of `part` as seen from `fromPart` (same folder or below).
std::string RelativeTarget(const std::string& fromPart, const std::string& part);
// Target text of `part` as seen from `fromPart`, climbing with "../" where
// needed: "xl/worksheets/sheet2.xml" to "xl/drawings/drawing1.xml" gives
// "../drawings/drawing1.xml".
std::string PathFrom(const std::string& fromPart, const std::string& part);
// A relationships part ("…/_rels/….rels").
bool IsRelsPart(const std::string& part);

// Whether an encoding name (as an XML declaration gives it, any case) names
// UTF-8 or a subset of it; an empty name does too.
bool Utf8Label(std::string_view name);
// False for a part stored in UTF-16 or UTF-32 (a byte order mark or a zero
// byte among the first four) or declared in another encoding than UTF-8:
// its bytes cannot be read or searched as UTF-8 text.
bool StoredAsUtf8(std::string_view bytes);

inline constexpr std::string_view kWorksheetOrder[] = {"sheetPr",
                                                       "dimension",
                                                       "sheetViews",
                                                       "sheetFormatPr",
                                                       "cols",
                                                       "sheetData",
                                                       "sheetCalcPr",
                                                       "sheetProtection",
                                                       "protectedRanges",
                                                       "scenarios",
                                                       "autoFilter",
                                                       "sortState",
                                                       "dataConsolidate",
                                                       "customSheetViews",
                                                       "mergeCells",
                                                       "phoneticPr",
                                                       "conditionalFormatting",
                                                       "dataValidations",
                                                       "hyperlinks",
                                                       "printOptions",
                                                       "pageMargins",
                                                       "pageSetup",
                                                       "headerFooter",
                                                       "rowBreaks",
                                                       "colBreaks",
                                                       "customProperties",
                                                       "cellWatches",
                                                       "ignoredErrors",
                                                       "smartTags",
                                                       "drawing",
                                                       "legacyDrawing",
                                                       "legacyDrawingHF",
                                                       "picture",
                                                       "oleObjects",
                                                       "controls",
                                                       "webPublishItems",
                                                       "tableParts",
                                                       "extLst"};

inline constexpr std::string_view kWorkbookOrder[] = {"fileVersion",    "fileSharing",
                                                      "workbookPr",     "workbookProtection",
                                                      "bookViews",      "sheets",
                                                      "functionGroups", "externalReferences",
                                                      "definedNames",   "calcPr",
                                                      "oleSize",        "customWorkbookViews",
                                                      "pivotCaches",    "smartTagPr",
                                                      "smartTagTypes",  "webPublishing",
                                                      "fileRecoveryPr", "webPublishObjects",
                                                      "extLst"};

}  // namespace korva::xlsx
