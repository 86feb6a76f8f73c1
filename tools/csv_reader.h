// Reading a CSV back into records: RFC 4180 fields (quoted fields may hold
// commas, doubled quotes and line breaks), CRLF or LF line ends, an optional
// UTF-8 byte order mark, a header row naming the columns. Every field is
// checked against its column; each bad line is reported as
// "FILE:LINE: column C: expected ..., got '...'".
#ifndef BBKCONV_TOOLS_CSV_READER_H_
#define BBKCONV_TOOLS_CSV_READER_H_

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "csv_value.h"

namespace bbkconv {
namespace tools {

// The problems of the CSV files read for one command; the first
// kShownCsvProblems are kept for the user, the rest only counted.
class CsvProblems {
 public:
  static constexpr size_t kShownCsvProblems = 20;

  void Add(std::string line);
  size_t count() const { return count_; }
  const std::vector<std::string>& shown() const { return shown_; }

 private:
  std::vector<std::string> shown_;
  size_t count_ = 0;
};

// Reads the rows of in, each into a zeroed record of record_size bytes
// handed to take, until take returns false. The header row must name columns of the table, each at
// most once, in any order; a column left out reads as 0 (empty for a text),
// except that a missing kPositionValid column is derived: 1 where the row
// gives both the kLatitude and the kLongitude field (which may then be
// empty), else 0. name is the file's name in the messages. False when a
// problem was added to *problems: a bad header stops the reading, a bad row
// is left out and the reading goes on.
bool ReadCsvRows(FILE* in, const std::string& name, const std::vector<CsvColumn>& table,
                 size_t record_size, const std::function<bool(const void*)>& take,
                 CsvProblems* problems);

// ReadCsvRows appending the records to *records.
template <typename Record>
bool ReadCsvRecords(FILE* in, const std::string& name, const std::vector<CsvColumn>& table,
                    std::vector<Record>* records, CsvProblems* problems) {
  return ReadCsvRows(
      in, name, table, sizeof(Record),
      [records](const void* bytes) {
        Record record;
        std::memcpy(&record, bytes, sizeof(Record));
        records->push_back(record);
        return true;
      },
      problems);
}

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_CSV_READER_H_
