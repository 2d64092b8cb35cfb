/*
 * Path and XML helpers for the package's parts. Part names are package paths with no leading '/',
 * such as "xl/worksheets/sheet1.xml". ResolveTarget turns a relationship target into such a name,
 * and RelativeTarget and PathFrom turn a name back into target text. ChildInOrder creates elements
 * in the schema's order, and StoredAsUtf8 decides from a part's first bytes whether it can be
 * handled as UTF-8 text.
 */
#include "reports/xlsx/xml_util.h"

#include <cctype>
#include <vector>

namespace korva::xlsx {

pugi::xml_node ChildInOrder(pugi::xml_node parent, const char* name,
                            std::span<const std::string_view> order) {
  // An existing child is returned wherever it stands, so only new elements are placed by rank.
  if (auto existing = parent.child(name)) return existing;
  // A name absent from `order` gets rank order.size(), the rank every unknown name gets.
  size_t rank = 0;
  for (auto it = order.begin(); it != order.end() && *it != name; ++it)
    ++rank;
  for (auto child : parent.children()) {
    size_t childRank = 0;
    for (auto it = order.begin(); it != order.end() && *it != child.name(); ++it)
      ++childRank;
    // The new element goes before the first element child ranked later. Children not in `order`
    // rank last, so a known name goes before them. An unknown name ranks no lower than anything
    // and is appended.
    if (child.type() == pugi::node_element && childRank > rank)
      return parent.insert_child_before(name, child);
  }
  return parent.append_child(name);
}

std::string RelId(pugi::xml_node node) {
  for (auto a : node.attributes()) {
    const std::string_view n = a.name();
    // The name must be longer than ":id", so a bare "id" or ":id" attribute is skipped and the
    // first prefixed one wins.
    if (n.size() > 3 && n.ends_with(":id")) return a.value();
  }
  return {};
}

namespace {
std::string FolderOf(const std::string& part) {
  const size_t slash = part.rfind('/');
  return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The encoding named by the XML declaration at the top of `bytes`, in
// lower case; empty when there is none.
std::string DeclaredEncoding(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  if (!bytes.starts_with("<?xml")) return {};
  // Only the first 256 bytes are searched for the declaration's end and its encoding.
  bytes = bytes.substr(0, 256);  // the declaration is the first thing in a part
  const std::string_view decl = bytes.substr(0, bytes.find("?>"));
  const size_t at = decl.find("encoding");
  if (at == std::string_view::npos) return {};
  const size_t open = decl.find_first_of("\"'", at);
  if (open == std::string_view::npos) return {};
  // The value runs to the next quote of the same kind as the one that opened it.
  const size_t close = decl.find(decl[open], open + 1);
  return Lower(decl.substr(open + 1, close == std::string_view::npos ? 0 : close - open - 1));
}

}  // namespace

std::string ResolveTarget(const std::string& fromPart, const std::string& target) {
  // A leading '/' makes the target package-absolute; only the slash is dropped.
  if (!target.empty() && target[0] == '/') return target.substr(1);
  std::vector<std::string> parts;
  std::string path = FolderOf(fromPart) + target, piece;
  // The loop runs one past the end so the last piece is flushed. Empty pieces and "." are dropped,
  // and ".." removes the previous piece but never climbs above the root. For example,
  // "xl/worksheets/" + "../drawings/d1.xml" gives xl, drawings, d1.xml.
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      if (piece == "..") {
        if (!parts.empty()) parts.pop_back();
      } else if (!piece.empty() && piece != ".") {
        parts.push_back(piece);
      }
      piece.clear();
    } else {
      piece += path[i];
    }
  }
  std::string out;
  for (const auto& p : parts)
    out += (out.empty() ? "" : "/") + p;
  return out;
}

std::string RelsPartOf(const std::string& part) {
  const size_t slash = part.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : part.substr(0, slash + 1);
  const std::string file = slash == std::string::npos ? part : part.substr(slash + 1);
  return folder + "_rels/" + file + ".rels";
}

std::string RelativeTarget(const std::string& fromPart, const std::string& part) {
  const std::string folder = FolderOf(fromPart);
  // A part outside the source folder gets "/" and the full name, which ResolveTarget reads back as
  // absolute.
  if (part.starts_with(folder)) return part.substr(folder.size());
  return "/" + part;
}

std::string PathFrom(const std::string& fromPart, const std::string& part) {
  const std::string folder = FolderOf(fromPart);
  size_t common = 0;  // length of the folders both share, up to a '/'
  // `common` stops just after the last '/' both share. For "xl/worksheets/" against
  // "xl/drawings/d1.xml" it is 3, and the one '/' left in "worksheets/" yields a single "../".
  for (size_t i = 0; i < folder.size() && i < part.size() && folder[i] == part[i]; ++i)
    if (folder[i] == '/') common = i + 1;
  std::string out;
  for (size_t i = common; i < folder.size(); ++i)
    if (folder[i] == '/') out += "../";
  return out + part.substr(common);
}

bool IsRelsPart(const std::string& part) {
  if (part.size() < 5) return false;
  std::string tail = part.substr(part.size() - 5);
  for (char& c : tail)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".rels";
}

bool Utf8Label(std::string_view name) {
  const std::string label = Lower(name);
  return label.empty() || label == "utf-8" || label == "utf8" || label == "us-ascii" ||
         label == "ascii";
}

bool StoredAsUtf8(std::string_view bytes) {
  // A UTF-16 byte order mark, either byte order, rules the part out before the declaration is
  // read.
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) return false;
  // Markup encoded in UTF-16 or UTF-32 without a byte order mark puts a zero byte among its first
  // four bytes.
  if (bytes.substr(0, 4).find('\0') != std::string_view::npos) return false;
  return Utf8Label(DeclaredEncoding(bytes));
}

}  // namespace korva::xlsx
