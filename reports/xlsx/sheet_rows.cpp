#include "reports/xlsx/sheet_rows.h"
#include "reports/xlsx/xml_util.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <limits>

#include "reports/xlsx/cell_ref.h"
#include "reports/xlsx/cell_xml.h"

namespace korva::xlsx {

namespace {

std::atomic<size_t> rowTextFrom{1u << 20};

bool Space(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// "<name" followed by the end of the name at `pos`.
bool TagAt(std::string_view t, size_t pos, std::string_view name) {
  if (pos + 1 + name.size() >= t.size() || t[pos] != '<' ||
      t.compare(pos + 1, name.size(), name) != 0)
    return false;
  const char after = t[pos + 1 + name.size()];
  return Space(after) || after == '>' || after == '/';
}

// After the comment, CDATA section or processing instruction at `pos`
// (npos when unterminated); `pos` itself when there is none.
size_t SkipSpecial(std::string_view t, size_t pos) {
  auto past = [&](std::string_view close, size_t from) {
    const size_t at = t.find(close, from);
    return at == std::string_view::npos ? at : at + close.size();
  };
  if (t.compare(pos, 9, "<![CDATA[") == 0) return past("]]>", pos + 9);
  if (t.compare(pos, 4, "<!--") == 0) return past("-->", pos + 4);
  if (t.compare(pos, 2, "<?") == 0) return past("?>", pos + 2);
  if (t.compare(pos, 2, "<!") == 0) return std::string_view::npos;
  return pos;
}

// After the start tag at `pos` (quotes respected); npos when broken.
// `empty` tells an element that closes itself.
size_t StartTagEnd(std::string_view t, size_t pos, bool& empty) {
  char quote = 0;
  for (size_t i = pos + 1; i < t.size(); ++i) {
    const char c = t[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '<') {
      return std::string_view::npos;
    } else if (c == '>') {
      empty = t[i - 1] == '/';
      return i + 1;
    }
  }
  return std::string_view::npos;
}

// After the row element starting at `pos`; npos when the finder cannot tell.
size_t RowEnd(std::string_view t, size_t pos) {
  bool empty = false;
  size_t i = StartTagEnd(t, pos, empty);
  if (i == std::string_view::npos || empty) return i;
  for (;;) {
    i = t.find('<', i);
    if (i == std::string_view::npos) return i;
    if (const size_t after = SkipSpecial(t, i); after != i) {
      if (after == std::string_view::npos) return after;
      i = after;
    } else if (t.compare(i, 5, "</row") == 0) {
      size_t j = i + 5;
      while (j < t.size() && Space(t[j]))
        ++j;
      if (j < t.size() && t[j] == '>') return j + 1;
      return std::string_view::npos;
    } else if (TagAt(t, i, "row")) {
      return std::string_view::npos;
    } else {
      ++i;
    }
  }
}

// The rows of `t` from `pos`, each from its "<row" to the end of its element,
// whitespace between them; returns where something else starts (npos when a
// row is broken).
size_t FindRows(std::string_view t, size_t pos, const std::function<void(size_t, size_t)>& row) {
  for (;;) {
    while (pos < t.size() && Space(t[pos]))
      ++pos;
    if (!TagAt(t, pos, "row")) return pos;
    const size_t end = RowEnd(t, pos);
    if (end == std::string_view::npos) return end;
    row(pos, end);
    pos = end;
  }
}

struct StringWriter : pugi::xml_writer {
  explicit StringWriter(std::string& into) : out(into) {}
  std::string& out;
  void write(const void* data, size_t size) override {
    out.append(static_cast<const char*>(data), size);
  }
};

}  // namespace

size_t RowTextFrom() {
  return rowTextFrom.load();
}

void SetRowTextFrom(size_t bytes) {
  rowTextFrom.store(bytes);
}

void NumberRow(pugi::xml_node row, int number) {
  if (!row.attribute("r")) row.prepend_attribute("r") = number;
  int col = 0;
  for (auto c : row.children("c")) {
    if (c.attribute("r")) {
      col = CellColumn(c);
    } else if (col < kMaxCols) {
      ++col;
      c.prepend_attribute("r") = A1(number, col).c_str();
    }
  }
}

void NumberPositions(pugi::xml_node sheetData) {
  int number = 0;
  for (auto row : sheetData.children("row")) {
    number = row.attribute("r") ? RowNumber(row) : number + 1;
    NumberRow(row, number);
  }
}

size_t SheetRows::SlotEnd(size_t i) const {
  return i + 1 < slots_.size() ? slots_[i + 1].off : bodyEnd_;
}

bool SheetRows::Load(std::string& text, pugi::xml_document& doc, unsigned options) {
  const std::string_view t = text;
  if (t.size() >= std::numeric_limits<uint32_t>::max() || !StoredAsUtf8(t)) return false;
  // The start tag of sheetData, past whatever comes before it.
  size_t pos = 0;
  for (;;) {
    pos = t.find('<', pos);
    if (pos == std::string_view::npos) return false;
    if (TagAt(t, pos, "sheetData")) break;
    const size_t after = SkipSpecial(t, pos);
    if (after == std::string_view::npos) return false;
    pos = after == pos ? pos + 1 : after;
  }
  bool empty = false;
  const size_t bodyStart = StartTagEnd(t, pos, empty);
  if (bodyStart == std::string_view::npos || empty) return false;
  std::vector<Slot> slots;
  const size_t bodyEnd = FindRows(t, bodyStart, [&](size_t from, size_t to) {
    slots.push_back(Slot{static_cast<uint32_t>(from), static_cast<uint32_t>(to), 0, 0});
  });
  if (bodyEnd == std::string_view::npos || slots.empty() || bodyEnd - bodyStart < RowTextFrom() ||
      t.compare(bodyEnd, 11, "</sheetData") != 0)
    return false;
  // The part without its rows: a tree as small as the sheet's settings.
  std::string rest;
  rest.reserve(t.size() - (bodyEnd - bodyStart));
  rest.append(t.substr(0, bodyStart)).append(t.substr(bodyEnd));
  auto data = doc.load_buffer(rest.data(), rest.size(), options, pugi::encoding_utf8)
                  ? doc.child("worksheet").child("sheetData")
                  : pugi::xml_node();
  if (!data || data.first_child()) {
    doc.reset();
    return false;
  }
  std::swap(slots_, slots);
  bodyStart_ = bodyStart;
  bodyEnd_ = bodyEnd;
  options_ = options;
  // The rows are parsed a piece at a time, to find out that they are
  // well-formed and to number them, in a tree that never grows beyond a
  // piece.
  constexpr size_t kPiece = 256u << 10;
  pugi::xml_document scratch;
  bool ok = true;
  int previous = 0;
  for (size_t first = 0; ok && first < slots_.size();) {
    size_t last = first;
    while (last + 1 < slots_.size() && slots_[last + 1].end - slots_[first].off < kPiece)
      ++last;
    ok = Check(t, scratch, first, last, previous);
    first = last + 1;
  }
  if (!ok) {
    slots_.clear();
    shared_ = outOfRange_ = false;
    doc.reset();
    return false;
  }
  text_ = std::move(text);
  text.clear();
  return true;
}

// Parses slots first..last of `t`, numbers them and notes what they hold;
// false when they are damaged or out of order (the part is then parsed
// whole, which tells the damage).
bool SheetRows::Check(std::string_view t, pugi::xml_document& scratch, size_t first, size_t last,
                      int& previous) {
  const size_t from = slots_[first].off, to = slots_[last].end;
  if (!scratch.load_buffer(t.data() + from, to - from, options_, pugi::encoding_utf8)) return false;
  size_t i = first;
  for (auto n : scratch.children()) {
    if (n.type() != pugi::node_element) continue;  // whitespace between rows
    if (i > last || std::string_view(n.name()) != "row") return false;
    Slot& s = slots_[i++];
    const bool numbered = n.attribute("r");
    s.row = numbered ? RowNumber(n) : std::min(previous, kMaxRows) + 1;
    if (s.row <= previous) return false;
    previous = s.row;
    if (s.row > kMaxRows) outOfRange_ = true;
    bool cellsNumbered = true;
    for (auto c : n.children("c")) {
      cellsNumbered = cellsNumbered && c.attribute("r");
      if (std::string_view(c.child("f").attribute("t").value()) == "shared") shared_ = true;
    }
    if (!numbered || !cellsNumbered) s.flags |= kUnnumbered;
  }
  return i == last + 1;
}

void SheetRows::Parse(pugi::xml_node sheetData, int first, int last) {
  auto it = std::lower_bound(slots_.begin(), slots_.end(), first,
                             [](const Slot& s, int row) { return s.row < row; });
  pugi::xml_node next = sheetData.first_child();
  while (it != slots_.end() && it->row <= last) {
    if (it->flags & kTaken) {
      ++it;
      continue;
    }
    // The first row of the tree below this one; the rows up to it are
    // parsed in one go and go in before it.
    while (next && !(next.type() == pugi::node_element && RowNumber(next) > it->row))
      next = next.next_sibling();
    const int limit = next ? RowNumber(next) : std::numeric_limits<int>::max();
    auto end = it + 1;
    while (end != slots_.end() && end->row <= last && end->row < limit && !(end->flags & kTaken))
      ++end;
    pugi::xml_node before = sheetData.last_child();
    const bool parsed = sheetData.append_buffer(text_.data() + it->off, (end - 1)->end - it->off,
                                                options_, pugi::encoding_utf8);
    for (pugi::xml_node n = before ? before.next_sibling() : sheetData.first_child(); n;) {
      const pugi::xml_node after = n.next_sibling();
      if (!parsed || n.type() != pugi::node_element || it == end) {
        sheetData.remove_child(n);
      } else {
        NumberRow(n, it->row);
        it->flags |= kTaken;
        ++taken_;
        ++it;
        if (next) sheetData.insert_move_before(n, next);
      }
      n = after;
    }
    // Rows checked on loading always parse; should memory run out, the rows
    // stay as text and are saved as read.
    it = end;
  }
}

void SheetRows::ParseAll(pugi::xml_node sheetData, std::string& text) {
  if (!slots_.empty()) Parse(sheetData, std::numeric_limits<int>::min(), kMaxRows);
  slots_ = {};
  taken_ = 0;
  text = std::move(text_);
  text_.clear();
}

bool SheetRows::MayHold(std::string_view needle) const {
  return std::string_view(text_).substr(bodyStart_, bodyEnd_ - bodyStart_).find(needle) !=
         std::string_view::npos;
}

void SheetRows::AppendRow(const Slot& s, std::string& out) const {
  const std::string_view row(text_.data() + s.off, s.end - s.off);
  if (!(s.flags & kUnnumbered)) {
    out += row;
    return;
  }
  // Positions left out by the file are written, so that rows and cells
  // placed before it cannot change where it stands.
  pugi::xml_document scratch;
  if (!scratch.load_buffer(row.data(), row.size(), options_, pugi::encoding_utf8)) {
    out += row;
    return;
  }
  auto node = scratch.child("row");
  NumberRow(node, s.row);
  StringWriter writer(out);
  node.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
}

bool SheetRows::Rewrite(std::string_view needle, const std::function<bool(pugi::xml_node)>& fn) {
  std::string out;
  bool changed = false;
  pugi::xml_document scratch;
  for (size_t i = 0; i < slots_.size(); ++i) {
    Slot& s = slots_[i];
    const std::string_view row(text_.data() + s.off, s.end - s.off);
    const std::string_view gap(text_.data() + s.end, SlotEnd(i) - s.end);
    std::string now;
    if (!(s.flags & kTaken) && row.find(needle) != std::string_view::npos &&
        scratch.load_buffer(row.data(), row.size(), options_, pugi::encoding_utf8)) {
      auto node = scratch.child("row");
      NumberRow(node, s.row);
      if (fn(node)) {
        StringWriter writer(now);
        node.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
      }
    }
    if (now.empty() && !changed) continue;
    if (!changed) {
      // The first changed row: the text before it is taken over as it is.
      changed = true;
      out.reserve(text_.size());
      out.append(text_, 0, s.off);
    }
    const uint32_t at = static_cast<uint32_t>(out.size());
    if (now.empty()) {
      out += row;
    } else {
      out += now;
      s.flags &= ~kUnnumbered;
    }
    s.end = static_cast<uint32_t>(out.size());
    s.off = at;
    out += gap;
  }
  if (!changed) return false;
  const size_t end = out.size();
  out.append(text_, bodyEnd_, std::string::npos);
  bodyEnd_ = end;
  text_ = std::move(out);
  rewritten_ = true;
  return true;
}

bool SheetRows::Splice(std::string_view docText, std::string& out) const {
  const std::string begin = std::string("<?") + kBegin + "?>";
  const std::string endMark = std::string("<?") + kEnd + "?>";
  const size_t from = docText.find(begin);
  const size_t to = from == std::string_view::npos ? from : docText.find(endMark, from);
  if (to == std::string_view::npos) return false;
  // The rows of the tree, as written out, with their numbers.
  struct Parsed {
    size_t off, end;
    int row;
  };
  std::vector<Parsed> parsed;
  const size_t stop = FindRows(docText, from + begin.size(), [&](size_t a, size_t b) {
    // Rows of the tree are numbered: the number is in the start tag.
    const size_t tagEnd = std::min(docText.find('>', a), b);
    size_t q = docText.find(" r=\"", a + 4);
    int n = 0;
    if (q != std::string_view::npos && q < tagEnd) {
      for (q += 4; q < tagEnd && docText[q] >= '0' && docText[q] <= '9'; ++q)
        n = std::min(n * 10 + (docText[q] - '0'), kMaxRows + 1);
    }
    parsed.push_back({a, b, n});
  });
  if (stop != to) return false;
  out.reserve(out.size() + docText.size() + text_.size());
  out.append(docText.substr(0, from));
  out.append(text_, bodyStart_, (slots_.empty() ? bodyEnd_ : slots_.front().off) - bodyStart_);
  size_t p = 0;
  for (size_t i = 0; i < slots_.size(); ++i) {
    const Slot& s = slots_[i];
    if (s.flags & kTaken) continue;
    for (; p < parsed.size() && parsed[p].row < s.row; ++p)
      out.append(docText.substr(parsed[p].off, parsed[p].end - parsed[p].off));
    AppendRow(s, out);
    out.append(text_, s.end, SlotEnd(i) - s.end);
  }
  for (; p < parsed.size(); ++p)
    out.append(docText.substr(parsed[p].off, parsed[p].end - parsed[p].off));
  out.append(docText.substr(to + endMark.size()));
  return true;
}

}  // namespace korva::xlsx
