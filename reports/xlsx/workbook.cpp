/*
 * Opens a workbook package and keeps one Worksheet object per worksheet entry, in the order the
 * workbook lists them, together with the shared string table and the active sheet. Load must
 * succeed before any lookup works: it follows the package relationships to the workbook part, then
 * LoadSheets checks each sheet part. Copying, deleting and renaming sheets edit the workbook XML,
 * its relationships and the content types together, and mark each part they change as touched in
 * the Package. Close may save first: PrepareForSave drops stale calculation data and writes the
 * active tab, then Release empties the package and marks every sheet forgotten.
 */
#include "reports/xlsx/workbook.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>
#include <set>

#include "data/engine/errinfo.h"
#include "reports/xlsx/application.h"
#include "reports/xlsx/cell_xml.h"
#include "reports/xlsx/formula.h"
#include "reports/xlsx/formula_results.h"
#include "reports/xlsx/xml_util.h"

namespace fs = std::filesystem;

namespace korva::xlsx {

namespace {

// Relationship type given to each sheet copy by CopySheet.
constexpr const char* kWorksheetRel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
// Name of the content types part, which is never accepted as the workbook part or a sheet part.
constexpr const char* kContentTypes = "[Content_Types].xml";
// Content type a part must carry before DropCalcChain removes the part itself.
constexpr const char* kCalcChainType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml";

// Compares only the end of the Type, so any namespace prefix before it is accepted:
// ".../relationships/worksheet" matches "/worksheet".
bool TypeIs(pugi::xml_node rel, std::string_view kind) {
  return std::string_view(rel.attribute("Type").value()).ends_with(kind);
}

// A lock file left beside the workbook by a spreadsheet program that has it open.
bool LockedByOther(const std::string& path) {
  // The error code keeps fs::exists from throwing; on an error it returns false, so an unreadable
  // folder counts as unlocked.
  const fs::path p(path);
  std::error_code ec;
  const auto name = p.filename().string();
  // Two lock-file name patterns are checked next to the file: ".~lock.<name>#" and "~$<name>".
  return fs::exists(p.parent_path() / (".~lock." + name + "#"), ec) ||
         fs::exists(p.parent_path() / ("~$" + name), ec);
}

// Zero-based position of a sheet entry among its <sheet> siblings, found by walking back: the
// third entry gives 2. It counts every entry, including ones with no Worksheet object, which is
// the numbering compared with activeTab and localSheetId here.
int EntryIndex(pugi::xml_node entry) {
  int i = 0;
  for (auto s = entry.previous_sibling("sheet"); s; s = s.previous_sibling("sheet"))
    ++i;
  return i;
}

}  // namespace

// Stores the arguments only; nothing is read from disk until Load.
Workbook::Workbook(Application* app, std::string path, bool readOnly)
    : app_(app), path_(std::move(path)), readOnly_(readOnly) {}

Workbook::~Workbook() = default;

// The lock check runs only when the workbook is writable, because a read-only workbook is never
// saved over its own path.
bool Workbook::Load() {
  if (!package_.Open(path_)) return false;
  if (!readOnly_ && LockedByOther(path_))
    return Fail1004("'" + path_ + "' は他のプログラムで開かれています.");
  const std::string corrupt =
      "'" + path_ + "' はブックとして読み込めません(壊れているか形式が違います).";
  auto* rels = package_.Xml("_rels/.rels");
  if (!rels) return Fail1004(corrupt);
  // When several officeDocument relationships exist, the last one wins, since each match
  // overwrites workbookPart_.
  for (auto rel : rels->child("Relationships").children("Relationship")) {
    if (TypeIs(rel, "/officeDocument"))
      workbookPart_ = ResolveTarget("", rel.attribute("Target").value());
  }
  // A target naming the content types or a relationships part is treated as having no workbook
  // part, rather than being read as a workbook.
  auto* wb = workbookPart_.empty() || workbookPart_ == kContentTypes || IsRelsPart(workbookPart_)
                 ? nullptr
                 : package_.Xml(workbookPart_);
  if (!wb || !wb->child("workbook").child("sheets") || !LoadSheets()) return Fail1004(corrupt);
  // open_ is set only after every check passes, so after a failed Load every Worksheets lookup
  // still fails with error 9.
  open_ = true;
  return true;
}

// Each sheet is a part of its own that is none of the workbook's other
// parts, and its name is given once: a workbook that says otherwise would be
// written wrong (a sheet deleted with the workbook's part, two sheets
// changing one part) and is refused.
bool Workbook::LoadSheets() {
  auto* rels = package_.Xml(RelsPartOf(workbookPart_));
  if (!rels) return false;
  for (auto rel : rels->child("Relationships").children("Relationship")) {
    // Only the first sharedStrings relationship is used; later ones are ignored.
    if (TypeIs(rel, "/sharedStrings") && sharedPart_.empty())
      sharedPart_ = ResolveTarget(workbookPart_, rel.attribute("Target").value());
  }
  auto wb = package_.Xml(workbookPart_)->child("workbook");
  for (auto entry : wb.child("sheets").children("sheet")) {
    const std::string id = RelId(entry);
    auto rel =
        rels->child("Relationships").find_child_by_attribute("Relationship", "Id", id.c_str());
    // Skipped entries get no Worksheet, so sheets_ positions can differ from EntryIndex positions;
    // IndexOf and EntryIndex must not be mixed.
    if (!rel || !TypeIs(rel, "/worksheet")) continue;  // chart sheets and the like
    const std::string part = ResolveTarget(workbookPart_, rel.attribute("Target").value());
    const std::string name = entry.attribute("name").value();
    // A sheet that names a missing part, a part the workbook is built from, or has an empty name
    // refuses the whole workbook.
    if (!package_.Has(part) || part == workbookPart_ || part == kContentTypes ||
        part == sharedPart_ || IsRelsPart(part) || name.empty())
      return false;
    for (const auto& s : sheets_) {
      // Two entries that share a part, or whose names match ignoring letter case, also refuse the
      // workbook.
      if (s->Part() == part || SameSheetName(s->Name(), name)) return false;
    }
    sheets_.push_back(std::make_unique<Worksheet>(this, part, entry));
  }
  if (sheets_.empty()) return false;
  // A missing activeTab reads as 0. The active sheet is the entry at that position when it is
  // visible, otherwise the first visible sheet, otherwise the first sheet. For example, with
  // activeTab 2 on a hidden sheet, the first visible sheet becomes active.
  const int tab = wb.child("bookViews").child("workbookView").attribute("activeTab").as_int();
  for (const auto& s : sheets_) {
    if (EntryIndex(s->Entry()) == tab && s->Visible()) active_ = s.get();
  }
  for (auto it = sheets_.begin(); !active_ && it != sheets_.end(); ++it) {
    if ((*it)->Visible()) active_ = it->get();
  }
  if (!active_) active_ = sheets_.front().get();
  return true;
}

bool Workbook::IsStructural(const std::string& part) const {
  return part == workbookPart_ || part == kContentTypes || part == sharedPart_ ||
         IsRelsPart(part) || std::any_of(sheets_.begin(), sheets_.end(), [&](const auto& s) {
           return s->Part() == part;
         });
}

// Goes through SharedStringCount so that the table is loaded on first use; an index past its end
// gives an empty string.
std::string Workbook::SharedString(size_t index) {
  return index < SharedStringCount() ? sharedStrings_[index] : std::string();
}

size_t Workbook::SharedStringCount() {
  // The flag is set before parsing, so a missing or unreadable shared strings part leaves an empty
  // table that is not retried until Release clears the flag.
  if (!sharedLoaded_) {
    sharedLoaded_ = true;
    auto* doc =
        sharedPart_.empty() || !package_.Has(sharedPart_) ? nullptr : package_.Xml(sharedPart_);
    if (doc) {
      for (auto si : doc->child("sst").children("si"))
        sharedStrings_.push_back(PlainText(si));
    }
  }
  return sharedStrings_.size();
}

// Once the workbook is closed, every name fails with error 9, including names that existed.
Worksheet* Workbook::Worksheets(const std::string& name) {
  if (open_) {
    for (const auto& s : sheets_)
      if (SameSheetName(s->Name(), name)) return s.get();
  }
  SetErr(9, "シート '" + name + "' が見つかりません.", "korva.xlsx");
  return nullptr;
}

Worksheet* Workbook::Worksheets(int index) {
  // Positions are 1-based: index 1 gives sheets_[0].
  if (open_ && index >= 1 && index <= WorksheetCount()) return sheets_[index - 1].get();
  SetErr(9, "シート " + std::to_string(index) + " が見つかりません.", "korva.xlsx");
  return nullptr;
}

// Returns a 1-based position in sheets_, or 0 for a sheet not among them, such as a deleted one
// moved to removed_.
int Workbook::IndexOf(const Worksheet* sheet) const {
  for (size_t i = 0; i < sheets_.size(); ++i)
    if (sheets_[i].get() == sheet) return static_cast<int>(i) + 1;
  return 0;
}

int Workbook::VisibleCount() const {
  return static_cast<int>(
      std::count_if(sheets_.begin(), sheets_.end(), [](const auto& s) { return s->Visible(); }));
}

bool Workbook::CheckTarget(const std::string& target) const {
  // The extension is lowercased first, so ".XLS" is refused as well.
  std::string ext = fs::path(target).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
  if (ext == ".xls") return Fail1004("'" + target + "' : 旧形式(.xls)では保存できません.");
  // Refused when another workbook of the same Application already has that path open.
  if (app_->Workbooks().IsOpenElsewhere(target, this))
    return Fail1004("同じ名前のファイル '" + target + "' が開かれています.");
  if (LockedByOther(target)) return Fail1004("'" + target + "' は他のプログラムで開かれています.");
  std::error_code ec;
  // A file that does not exist yet passes, because access is asked only of an existing file.
  if (fs::exists(target, ec) && ::access(target.c_str(), W_OK) != 0)
    return Fail1004("'" + target + "' は読み取り専用のため保存できません.");
  return true;
}

bool Workbook::Close(bool saveChanges, const std::string& fileName) {
  if (!open_) return Fail1004("ブックは閉じられています.");
  if (saveChanges) {
    const std::string target = fileName.empty() ? path_ : fileName;
    // Only overwriting the read-only workbook's own path is refused; saving it under another name
    // is allowed.
    if (readOnly_ && SamePath(target, path_))
      return Fail1004("'" + path_ + "' は読み取り専用で開かれているため上書きできません.");
    // The target checks run before PrepareForSave, so a refused target leaves the in-memory parts
    // unchanged. Release comes only after SaveAs succeeds, so a failed save keeps the workbook
    // open.
    if (!CheckTarget(target) || !PrepareForSave() || !package_.SaveAs(target)) return false;
  }
  Release();
  return true;
}

// Worksheet objects are kept and only forgotten, so pointers callers still hold stay valid and
// report the closed workbook through Alive.
void Workbook::Release() {
  open_ = false;
  for (auto& s : sheets_)
    s->Forget();
  // Replacing the package drops every parsed part and every pending change.
  package_ = Package();
  sharedStrings_.clear();
  sharedLoaded_ = false;
}

bool Workbook::PrepareForSave() {
  // Only sheets whose parts were touched count, so saving an unchanged workbook keeps its
  // calculation chain and stored results.
  const bool sheetsChanged = std::any_of(sheets_.begin(), sheets_.end(), [this](const auto& s) {
    return package_.Touched(s->Part());
  });
  if (sheetsChanged && !DropCalcChain()) return false;
  // Stored formula results go too: a template's total below a filled
  // block, or a site's own total on another sheet, would otherwise show its
  // old value in a program that does not recalculate on load.
  if (sheetsChanged) DropFormulaResults(*this);
  auto wb = package_.Xml(workbookPart_)->child("workbook");
  // Formulas carry no computed results of ours: the program opening the
  // workbook computes them all.
  auto calc = ChildInOrder(wb, "calcPr", kWorkbookOrder);
  // Removing before appending leaves exactly one fullCalcOnLoad, set to 1 on every save, whatever
  // value it had before.
  calc.remove_attribute("fullCalcOnLoad");
  calc.append_attribute("fullCalcOnLoad") = 1;
  auto view = ChildInOrder(ChildInOrder(wb, "bookViews", kWorkbookOrder), "workbookView", {});
  // activeTab is written as the entry position, not the sheets_ index, because entries that are
  // not worksheets count toward it.
  const int tab = EntryIndex(active_->Entry());
  view.remove_attribute("activeTab");
  view.append_attribute("activeTab") = tab;
  // A firstSheet past the active tab is pulled back to it: with tab 1 and firstSheet 3, firstSheet
  // becomes 1.
  if (auto first = view.attribute("firstSheet"); first && first.as_int() > tab)
    first.set_value(tab);
  for (const auto& s : sheets_) {
    const bool active = s.get() == active_;
    // Inactive sheets for which MayHold rules out "tabSelected" are skipped without reading them;
    // only the active sheet ends with tabSelected set.
    if (!active && !package_.MayHold(s->Part(), "tabSelected")) continue;
    auto* doc = s->Head();
    if (!doc) continue;
    auto ws = doc->child("worksheet");
    if (!active && !ws.child("sheetViews").find_child([](pugi::xml_node v) {
          return v.attribute("tabSelected");
        }))
      continue;
    auto sheetView = ChildInOrder(ChildInOrder(ws, "sheetViews", kWorksheetOrder), "sheetView", {});
    // A sheetView without workbookViewId gets 0, which ties it to the first workbook view.
    if (!sheetView.attribute("workbookViewId")) sheetView.append_attribute("workbookViewId") = 0;
    const bool selected = sheetView.attribute("tabSelected").as_bool();
    // A sheet whose selection already matches is left untouched, so its part is not rewritten.
    if (selected == active) continue;
    sheetView.remove_attribute("tabSelected");
    if (active) sheetView.prepend_attribute("tabSelected") = 1;
    package_.Touch(s->Part());
  }
  // The workbook part is always marked touched because calcPr and activeTab were just written.
  package_.Touch(workbookPart_);
  return true;
}

// Every calculation chain relationship of the workbook goes. The part it
// names goes with it only when that part is a calculation chain (by its
// content type) and none of the parts the workbook is made of: a
// relationship of that type pointing at the workbook, its relationships, the
// content types, a sheet or the shared strings loses only itself.
bool Workbook::DropCalcChain() {
  // Matches are collected first and removed afterwards, so removing a relationship does not
  // disturb the walk over them.
  const std::string relsPart = RelsPartOf(workbookPart_);
  auto* rels = package_.Xml(relsPart);
  if (!rels) return false;
  auto root = rels->child("Relationships");
  std::vector<pugi::xml_node> chains;
  for (auto rel : root.children("Relationship"))
    if (TypeIs(rel, "/calcChain")) chains.push_back(rel);
  for (auto rel : chains) {
    const bool external = std::string_view(rel.attribute("TargetMode").value()) == "External";
    const std::string part = ResolveTarget(workbookPart_, rel.attribute("Target").value());
    // The relationship goes even when its part is kept, so no calcChain relationship survives.
    root.remove_child(rel);
    package_.Touch(relsPart);
    if (external || !package_.Has(part) || IsStructural(part) ||
        PartContentType(part) != kCalcChainType)
      continue;
    package_.Remove(part);
    if (auto* types = package_.Xml(kContentTypes)) {
      auto t = types->child("Types");
      // The part's Override is removed only when one exists, and the content types part is marked
      // touched only then.
      if (t.remove_child(t.find_child_by_attribute("Override", "PartName", ("/" + part).c_str())))
        package_.Touch(kContentTypes);
    }
  }
  return true;
}

// Returns the first free number counting from 1: with sheet1 and sheet3 present, "sheet2" comes
// back. The loop ends because the package holds only finitely many parts.
std::string Workbook::NewPartName(const std::string& folder, const std::string& stem,
                                  const std::string& ext) const {
  for (int n = 1;; ++n) {
    std::string name = folder + stem + std::to_string(n) + ext;
    if (!package_.Has(name)) return name;
  }
}

std::string Workbook::AddRelationship(const std::string& type, const std::string& target) {
  auto root = package_.Xml(RelsPartOf(workbookPart_))->child("Relationships");
  // An id the workbook names without a relationship behind it (a sheet
  // entry left dangling by another program) is taken too: a new
  // relationship under it would hand that entry the new part.
  std::set<std::string> named;
  // Depth-first walk over every node of the workbook XML without recursion: after a leaf it climbs
  // until a node has a next sibling. The climb reaches the document node, whose parent is null,
  // and that ends the walk.
  for (pugi::xml_node n = package_.Xml(workbookPart_)->first_child(); n;) {
    if (std::string id = RelId(n); !id.empty()) named.insert(std::move(id));
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n && !n.next_sibling())
      n = n.parent();
    if (n) n = n.next_sibling();
  }
  std::string id;
  // Takes the smallest "rIdN" that is neither named in the workbook nor used by a relationship.
  // With rId1 and rId2 in use and rId3 named by a dangling entry, the result is rId4.
  for (int n = 1; id.empty() || named.count(id) ||
                  root.find_child_by_attribute("Relationship", "Id", id.c_str());
       ++n)
    id = "rId" + std::to_string(n);
  auto rel = root.append_child("Relationship");
  rel.append_attribute("Id") = id.c_str();
  rel.append_attribute("Type") = type.c_str();
  rel.append_attribute("Target") = target.c_str();
  package_.Touch(RelsPartOf(workbookPart_));
  return id;
}

std::string Workbook::PartContentType(const std::string& part) {
  auto* types = package_.Xml(kContentTypes);
  if (!types) return {};
  auto root = types->child("Types");
  for (auto o : root.children("Override")) {
    // Override part names are compared ignoring letter case, through SameSheetName.
    if (SameSheetName(o.attribute("PartName").value(), "/" + part))
      return o.attribute("ContentType").value();
  }
  const size_t slash = part.rfind('/'), dot = part.rfind('.');
  // The extension must come after the last slash: "xl/a.b/part" has none, and gives an empty type.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  for (auto d : root.children("Default")) {
    // For example, "xl/calcChain.xml" without an Override takes the Default for "xml".
    if (SameSheetName(d.attribute("Extension").value(), part.substr(dot + 1)))
      return d.attribute("ContentType").value();
  }
  return {};
}

std::string Workbook::ContentTypeOf(const std::string& part) {
  auto* types = package_.Xml(kContentTypes);
  if (!types) return {};
  // Exact-case lookup. A missing Override gives pugixml's null node, whose attribute value reads
  // as an empty string.
  auto o =
      types->child("Types").find_child_by_attribute("Override", "PartName", ("/" + part).c_str());
  return o.attribute("ContentType").value();
}

void Workbook::AddOverride(const std::string& part, const std::string& contentType) {
  auto* types = package_.Xml(kContentTypes);
  // Nothing is added for an empty type, so a copied part whose source had no Override falls back
  // to the extension Default.
  if (!types || contentType.empty()) return;
  auto o = types->child("Types").append_child("Override");
  o.append_attribute("PartName") = ("/" + part).c_str();
  o.append_attribute("ContentType") = contentType.c_str();
  package_.Touch(kContentTypes);
}

// Parts a sheet refers to (drawings, printer settings, comments) are copied
// with it, so the copy owns its own. Parts the workbook is made of (the
// workbook, a sheet, the shared strings, relationships) are never copied:
// the copy's relationship keeps pointing at them. Every target is written
// as seen from the copy's own folder.
bool Workbook::CloneRelatedParts(const std::string& sourcePart, const std::string& copyPart) {
  const std::string sourceRels = RelsPartOf(sourcePart);
  // A sheet without relationships has nothing to clone, and that counts as success.
  if (!package_.Has(sourceRels)) return true;
  const std::string copyRels = RelsPartOf(copyPart);
  // The relationships are copied as bytes first, then each Target in the copy is edited in place.
  package_.Put(copyRels, package_.Bytes(sourceRels));
  auto* doc = package_.Xml(copyRels);
  if (!doc) return false;
  std::map<std::string, std::string> clones;  // part -> its copy
  for (auto rel : doc->child("Relationships").children("Relationship")) {
    if (std::string_view(rel.attribute("TargetMode").value()) == "External") continue;
    const std::string target = ResolveTarget(sourcePart, rel.attribute("Target").value());
    if (!package_.Has(target)) continue;
    std::string part = target;
    // The copy's own part is not yet listed in sheets_, so IsStructural cannot catch it and it is
    // excluded by name; the same goes for the source part.
    if (!IsStructural(target) && target != sourcePart && target != copyPart) {
      // A part named by several relationships is cloned once; every later mention reuses the same
      // clone.
      auto [it, fresh] = clones.try_emplace(target);
      if (fresh) {
        // "xl/drawings/drawing1.xml" -> "xl/drawings/drawing2.xml"; a name
        // without an extension keeps none.
        const size_t slash = target.rfind('/');
        const size_t start = slash == std::string::npos ? 0 : slash + 1;
        const size_t dot = target.rfind('.');
        const size_t stemEnd = dot == std::string::npos || dot < start ? target.size() : dot;
        std::string stem = target.substr(start, stemEnd - start);
        while (!stem.empty() && std::isdigit(static_cast<unsigned char>(stem.back())))
          stem.pop_back();
        // Trailing digits are dropped before renumbering, so with drawing1 and drawing2 present,
        // "drawing1.xml" clones to "drawing3.xml".
        it->second = NewPartName(target.substr(0, start), stem, target.substr(stemEnd));
        package_.Put(it->second, package_.Bytes(target));
        // The clone's own relationships are copied unchanged. They still resolve, because the
        // clone sits in the same folder as its original.
        if (package_.Has(RelsPartOf(target)))
          package_.Put(RelsPartOf(it->second), package_.Bytes(RelsPartOf(target)));
        AddOverride(it->second, ContentTypeOf(target));
      }
      part = it->second;
    }
    // A Target is rewritten only when reading it from the copy's folder reaches a different part;
    // copies in the same folder keep their original text.
    if (ResolveTarget(copyPart, rel.attribute("Target").value()) != part)
      rel.attribute("Target").set_value(PathFrom(copyPart, part).c_str());
  }
  package_.Touch(copyRels);
  return true;
}

namespace {

// The first `chars` characters of a UTF-8 text.
std::string Leading(const std::string& text, size_t chars) {
  // Counts UTF-8 lead bytes, meaning every byte that is not 10xxxxxx, and stops on the lead byte
  // of character chars+1. Multibyte characters are never split: Leading("abc", 2) gives "ab".
  size_t at = 0;
  for (size_t n = 0; at < text.size(); ++at) {
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && n++ == chars) break;
  }
  return text.substr(0, at);
}

}  // namespace

Worksheet* Workbook::CopySheet(Worksheet* source, Worksheet* before) {
  auto wb = package_.Xml(workbookPart_)->child("workbook");
  // The parts the copy is entered in are checked before anything changes.
  const std::string sourceRels = RelsPartOf(source->Part());
  // The highest sheetId is taken so the copy can get a fresh one. The maximum unsigned value is
  // refused because adding 1 would wrap to 0.
  unsigned maxId = 0;
  for (auto s : wb.child("sheets").children("sheet"))
    maxId = std::max(maxId, s.attribute("sheetId").as_uint());
  auto* types = package_.Xml(kContentTypes);
  // Every check happens before the first Put, so a refused copy leaves the package unchanged.
  if (!types || !types->child("Types") || !package_.Xml(RelsPartOf(workbookPart_)) ||
      (package_.Has(sourceRels) && !package_.Xml(sourceRels)) ||
      maxId == std::numeric_limits<unsigned>::max()) {
    Fail1004("'" + path_ + "' のシート '" + source->Name() +
             "' はコピーできません(ブックが壊れています).");
    return nullptr;
  }
  const std::string part = NewPartName("xl/worksheets/", "sheet", ".xml");
  package_.Put(part, package_.Bytes(source->Part()));
  // Cannot fail: the source's relationships were read above.
  (void)CloneRelatedParts(source->Part(), part);
  AddOverride(part, ContentTypeOf(source->Part()));
  const std::string id = AddRelationship(kWorksheetRel, RelativeTarget(workbookPart_, part));
  // A sheet name has at most 31 characters, the number in brackets included.
  std::string name;
  // "Sheet1" becomes "Sheet1 (2)", then "(3)" and so on while the name is taken. With " (2)"
  // taking 4 characters, 27 characters of the source name are kept.
  for (int n = 2; name.empty() || Worksheets(name); ++n) {
    const std::string number = " (" + std::to_string(n) + ")";
    name = Leading(source->Name(), 31 - number.size()) + number;
  }
  // Each unsuccessful lookup in the naming loop sets error 9, which is cleared here.
  ClearErr();
  // The source position is read before the new entry shifts it.
  const int sourceIndex = EntryIndex(source->Entry());
  auto entry = wb.child("sheets").insert_child_before("sheet", before->Entry());
  entry.append_attribute("name") = name.c_str();
  entry.append_attribute("sheetId") = maxId + 1;
  if (auto state = source->Entry().attribute("state"))
    entry.append_attribute("state") = state.value();
  entry.append_attribute("r:id") = id.c_str();
  // Sheet-local names (print area, print titles) are numbered by position.
  const int at = EntryIndex(entry);
  auto names = wb.child("definedNames");
  std::vector<pugi::xml_node> local;
  // Each localSheetId is compared with the source's old position before being renumbered in the
  // same pass. With sheets A, B, C and C copied before B, C's names (2) become 3, and their copies
  // get 1.
  for (auto dn : names.children("definedName")) {
    auto lid = dn.attribute("localSheetId");
    if (!lid) continue;
    if (lid.as_int() == sourceIndex) local.push_back(dn);
    if (lid.as_int() >= at) lid.set_value(lid.as_llong() + 1);
  }
  for (auto dn : local) {
    // Each copy goes right after its original, and its text has the source's name replaced by the
    // copy's name.
    auto copy = names.insert_copy_after(dn, dn);
    copy.attribute("localSheetId").set_value(at);
    copy.text().set(xlsx::RenameSheet(dn.text().get(), source->Name(), name).c_str());
  }
  package_.Touch(workbookPart_);
  // The copy enters sheets_ right before `before`, matching where its entry went in the workbook
  // XML.
  const int pos = IndexOf(before) - 1;
  auto sheet = std::make_unique<Worksheet>(this, part, entry);
  Worksheet* copy = sheet.get();
  sheets_.insert(sheets_.begin() + pos, std::move(sheet));
  // A hidden copy leaves the active sheet as it was.
  if (copy->Visible()) active_ = copy;
  Changed();
  return copy;
}

bool Workbook::DeleteSheet(Worksheet* sheet) {
  // When the deleted sheet is visible, this check guarantees that another visible sheet remains to
  // become active.
  if (sheet->Visible() && VisibleCount() <= 1)
    return Fail1004("ブックには表示されたシートが少なくとも 1 つ必要です.");
  auto wb = package_.Xml(workbookPart_)->child("workbook");
  const int at = EntryIndex(sheet->Entry());
  auto names = wb.child("definedNames");
  // The next sibling is saved before a removal. Names local to the deleted sheet go, and later
  // positions move down by one: with at 1, id 1 is removed and id 3 becomes 2.
  for (auto dn = names.first_child(); dn;) {
    auto next = dn.next_sibling();
    if (auto lid = dn.attribute("localSheetId")) {
      if (lid.as_int() == at)
        names.remove_child(dn);
      else if (lid.as_int() > at)
        lid.set_value(lid.as_int() - 1);
    }
    dn = next;
  }
  auto rels = package_.Xml(RelsPartOf(workbookPart_))->child("Relationships");
  rels.remove_child(
      rels.find_child_by_attribute("Relationship", "Id", RelId(sheet->Entry()).c_str()));
  if (auto* types = package_.Xml(kContentTypes)) {
    auto t = types->child("Types");
    t.remove_child(
        t.find_child_by_attribute("Override", "PartName", ("/" + sheet->Part()).c_str()));
    package_.Touch(kContentTypes);
  }
  // Parts the sheet referred to, such as drawings, stay in the package; only the sheet and its
  // relationships part are removed.
  package_.Remove(sheet->Part());
  package_.Remove(RelsPartOf(sheet->Part()));
  wb.child("sheets").remove_child(sheet->Entry());
  package_.Touch(workbookPart_);
  package_.Touch(RelsPartOf(workbookPart_));
  sheet->Forget();
  auto it =
      std::find_if(sheets_.begin(), sheets_.end(), [&](const auto& s) { return s.get() == sheet; });
  // The object moves to removed_ rather than being destroyed, so callers' pointers stay valid and
  // Alive reports the deletion.
  removed_.push_back(std::move(*it));
  sheets_.erase(it);
  if (active_ == sheet) {
    active_ = nullptr;
    // The first visible remaining sheet becomes active.
    for (const auto& s : sheets_)
      if (!active_ && s->Visible()) active_ = s.get();
  }
  Changed();
  return true;
}

bool Workbook::RenameSheet(Worksheet* sheet, const std::string& name) {
  const std::string old = sheet->Name();
  // Only an exact match returns early; a change of letter case alone goes on, and the duplicate
  // check skips the sheet itself.
  if (old == name) return true;
  for (const auto& s : sheets_) {
    if (s.get() != sheet && SameSheetName(s->Name(), name))
      return Fail1004("シート名 '" + name + "' は既に使われています.");
  }
  // Every sheet whose formulas may name the sheet is read before anything
  // changes: one that makes no sense refuses the rename.
  for (const auto& s : sheets_) {
    // A sheet that fails to parse refuses the rename, with that sheet's own error, before the name
    // changes.
    if (package_.MayHold(s->Part(), old) && !s->Doc()) return false;
  }
  auto wb = package_.Xml(workbookPart_)->child("workbook");
  sheet->Entry().attribute("name").set_value(name.c_str());
  for (auto dn : wb.child("definedNames").children("definedName"))
    dn.text().set(xlsx::RenameSheet(dn.text().get(), old, name).c_str());
  // Includes the renamed sheet itself, so its own formulas that name it are rewritten too.
  for (const auto& s : sheets_) {
    if (!package_.MayHold(s->Part(), old)) continue;
    auto* doc = s->Doc();
    for (auto row : doc->child("worksheet").child("sheetData").children("row"))
      for (auto c : row.children("c"))
        if (auto f = c.child("f")) {
          const std::string renamed = xlsx::RenameSheet(f.text().get(), old, name);
          // Only formulas whose text actually changes touch their sheet.
          if (renamed != f.text().get()) {
            f.text().set(renamed.c_str());
            s->Touch();
          }
        }
  }
  package_.Touch(workbookPart_);
  Changed();
  return true;
}

void Workbook::ShiftReferences(Worksheet* sheet, int at, int count) {
  const std::string name = sheet->Name();
  auto wb = package_.Xml(workbookPart_)->child("workbook");
  for (auto dn : wb.child("definedNames").children("definedName")) {
    const std::string before = dn.text().get();
    // Defined names are shifted with an empty own-sheet name, unlike sheet formulas, which pass
    // their own sheet's name.
    const std::string after = ShiftRows(before, "", name, at, count);
    if (after != before) {
      dn.text().set(after.c_str());
      package_.Touch(workbookPart_);
    }
  }
  for (const auto& s : sheets_) {
    // The moved sheet is skipped here; ShiftOwnRows shifts its own formulas.
    if (s.get() != sheet && package_.MayHold(s->Part(), name)) s->ShiftFormulas(name, at, count);
  }
}

}  // namespace korva::xlsx
