/*
 * Turns CSV bytes into fixed-size binary records and collects a message for each row it rejects.
 * ReadCsvRows drives it: RowReader splits the stream into fields, ReadLayout matches the first row
 * to the table once, and ReadRecord then parses each later row through ParseCsvValue into one
 * reused buffer that is handed to take. The byte order mark has to be skipped before the first row
 * is read. The CsvProblems object may already hold entries from other files, so success is judged
 * by whether its count grew.
 */
#include "csv_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

namespace bbkconv {
namespace tools {
namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr size_t kShownFieldBytes = 40;
constexpr size_t kNoColumn = SIZE_MAX;

enum class RowResult { kRow, kEnd, kBadQuote };

// Splits the input into rows of fields, counting lines.
class RowReader {
 public:
  explicit RowReader(FILE* in) : in_(in) {}

  // Must run before the first Next. A mismatch puts back the bytes read, in order: for EF BB 41
  // the third byte fails, 41 goes into pending_ and EF BB is inserted before it, so the first
  // field starts with all three.
  void SkipByteOrderMark() {
    for (const char* m = kByteOrderMark; *m != '\0'; ++m) {
      const int c = Get();
      if (c != static_cast<unsigned char>(*m)) {
        if (c != EOF) pending_.push_back(static_cast<char>(c));
        // What was read of a partial mark is data.
        pending_.insert(0, kByteOrderMark, static_cast<size_t>(m - kByteOrderMark));
        return;
      }
    }
  }

  // Reads one row. row_line() is then the line it starts on.
  RowResult Next(std::vector<std::string>* fields) {
    fields->clear();
    row_line_ = line_;
    std::string field;
    bool quoted = false;
    // Tells the end of the file from a last row without a line end: after a final line break
    // nothing more is read and the result is kEnd, whereas a file ending in "a," still gives a row
    // of a and an empty field.
    bool any = false;
    for (int c = Get(); c != EOF; c = Get()) {
      any = true;
      if (c == '\n') ++line_;
      if (quoted) {
        if (c != '"') {
          field.push_back(static_cast<char>(c));
        } else if (Peek() == '"') {
          Get();
          field.push_back('"');
        } else {
          quoted = false;
        }
      } else if (c == '"' && field.empty()) {
        // A quote opens quoting only while the field is empty; later in an unquoted field it is
        // plain data, as in 5"x.
        quoted = true;
      } else if (c == ',') {
        fields->push_back(std::move(field));
        field.clear();
      } else if (c == '\n' || (c == '\r' && Peek() == '\n')) {
        // The \n of a CRLF is taken here and so misses the count at the top of the loop. A lone \r
        // does not end a row and stays in the field.
        if (c == '\r') {
          Get();
          ++line_;
        }
        fields->push_back(std::move(field));
        return RowResult::kRow;
      } else {
        field.push_back(static_cast<char>(c));
      }
    }
    // The input ended inside quotes, with the rest of the file taken into the field, so there is
    // no later row to go on with.
    if (quoted) return RowResult::kBadQuote;
    if (!any) return RowResult::kEnd;
    fields->push_back(std::move(field));
    return RowResult::kRow;
  }

  size_t row_line() const { return row_line_; }

 private:
  int Get() {
    if (pending_.empty()) return std::fgetc(in_);
    const int c = static_cast<unsigned char>(pending_.front());
    pending_.erase(0, 1);
    return c;
  }
  int Peek() {
    if (pending_.empty()) {
      const int c = std::fgetc(in_);
      if (c == EOF) return EOF;
      pending_.push_back(static_cast<char>(c));
    }
    return static_cast<unsigned char>(pending_.front());
  }

  FILE* in_;
  std::string pending_;  // bytes read ahead, to be read first
  size_t line_ = 1;
  size_t row_line_ = 1;
};

bool IsBlankRow(const std::vector<std::string>& fields) {
  return fields.size() == 1 && fields[0].empty();
}

std::string Shown(const std::string& text) {
  if (text.size() <= kShownFieldBytes) return "'" + text + "'";
  return "'" + text.substr(0, kShownFieldBytes) + "...'";
}

// The header row's columns, and where the derived position flag comes from.
struct Layout {
  // These point into the table given to ReadLayout, which must outlive the layout.
  std::vector<const CsvColumn*> columns;
  const CsvColumn* derived_valid = nullptr;  // a kPositionValid column the header lacks
  size_t latitude = kNoColumn;               // indexes into columns
  size_t longitude = kNoColumn;
};

bool ReadLayout(const std::vector<std::string>& names, const std::vector<CsvColumn>& table,
                Layout* layout, std::string* problem) {
  for (const std::string& name : names) {
    const CsvColumn* column = nullptr;
    for (const CsvColumn& known : table) {
      if (known.name == name) column = &known;
    }
    if (column == nullptr) {
      *problem = "column " + name + ": expected the name of a column of this CSV";
      return false;
    }
    for (const CsvColumn* seen : layout->columns) {
      if (seen == column) {
        *problem = "column " + name + ": expected once, found twice";
        return false;
      }
    }
    if (column->role == CsvRole::kLatitude) layout->latitude = layout->columns.size();
    if (column->role == CsvRole::kLongitude) layout->longitude = layout->columns.size();
    layout->columns.push_back(column);
  }
  for (const CsvColumn& known : table) {
    if (known.role != CsvRole::kPositionValid) continue;
    bool named = false;
    for (const CsvColumn* c : layout->columns) named = named || c == &known;
    if (!named) layout->derived_valid = &known;
  }
  return true;
}

bool IsGiven(const std::vector<std::string>& fields, size_t index) {
  return index != kNoColumn && !fields[index].empty();
}

// Fills record from fields; false with *problem set at the first bad one.
bool ReadRecord(const Layout& layout, const std::vector<std::string>& fields, void* record,
                std::string* problem) {
  // The counts are compared first, since the code below uses one index for both fields and
  // columns. With five columns and a row of three fields the message names the fourth column, the
  // first without a field.
  const size_t expected = layout.columns.size();
  if (fields.size() < expected) {
    *problem = "column " + layout.columns[fields.size()]->name +
               ": expected a field; the row has " + std::to_string(fields.size()) +
               " fields, the header " + std::to_string(expected);
    return false;
  }
  if (fields.size() > expected) {
    *problem = "column " + std::to_string(expected + 1) + ": expected no field; the row has " +
               std::to_string(fields.size()) + " fields, the header " + std::to_string(expected);
    return false;
  }
  const bool deriving = layout.derived_valid != nullptr;
  for (size_t i = 0; i < fields.size(); ++i) {
    const bool position = i == layout.latitude || i == layout.longitude;
    // While the flag is derived, an empty position field is no error: it stays 0 in the zeroed
    // record and makes the flag 0. When the header names the flag column, the empty text goes to
    // ParseCsvValue like any other.
    if (deriving && position && fields[i].empty()) continue;
    std::string what;
    if (!ParseCsvValue(*layout.columns[i], fields[i], record, &what)) {
      *problem =
          "column " + layout.columns[i]->name + ": expected " + what + ", got " + Shown(fields[i]);
      return false;
    }
  }
  if (deriving) {
    const uint8_t valid = IsGiven(fields, layout.latitude) && IsGiven(fields, layout.longitude);
    // Writes a single byte, so the flag column has to be a one-byte field.
    static_cast<uint8_t*>(record)[layout.derived_valid->offset] = valid;
  }
  return true;
}

}  // namespace

void CsvProblems::Add(std::string line) {
  if (shown_.size() < kShownCsvProblems) shown_.push_back(std::move(line));
  ++count_;
}

bool ReadCsvRows(FILE* in, const std::string& name, const std::vector<CsvColumn>& table,
                 size_t record_size, const std::function<bool(const void*)>& take,
                 CsvProblems* problems) {
  const size_t before = problems->count();
  RowReader reader(in);
  reader.SkipByteOrderMark();
  std::vector<std::string> fields;
  const std::string prefix = name + ":";
  RowResult result = reader.Next(&fields);
  Layout layout;
  std::string problem;
  if (result == RowResult::kEnd) {
    problems->Add(prefix + "1: expected a header row naming the columns");
  } else if (result == RowResult::kBadQuote) {
    problems->Add(prefix + "1: expected a closing quote");
  } else if (!ReadLayout(fields, table, &layout, &problem)) {
    problems->Add(prefix + "1: " + problem);
  }
  if (problems->count() != before) return false;
  std::vector<unsigned char> record(record_size);
  while ((result = reader.Next(&fields)) == RowResult::kRow) {
    if (IsBlankRow(fields)) continue;
    // The buffer is reused, so it is cleared of the last row, including what a rejected row filled
    // in before its bad field. Columns the header leaves out rely on this to read as 0.
    std::fill(record.begin(), record.end(), 0);
    if (ReadRecord(layout, fields, record.data(), &problem)) {
      // A stop asked for by take is no problem in itself; the result still tells of rows rejected
      // before it.
      if (!take(record.data())) return problems->count() == before;
    } else {
      problems->Add(prefix + std::to_string(reader.row_line()) + ": " + problem);
    }
  }
  if (result == RowResult::kBadQuote) {
    problems->Add(prefix + std::to_string(reader.row_line()) + ": expected a closing quote");
  }
  // RowReader takes a read error for the end of the input, so only the stream's error flag tells
  // the two apart.
  if (std::ferror(in) != 0) problems->Add(name + ": cannot read: " + std::strerror(errno));
  return problems->count() == before;
}

}  // namespace tools
}  // namespace bbkconv
