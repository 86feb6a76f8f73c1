#include "csv_writer.h"

#include <string>

#include "csv_columns.h"
#include "text_escape.h"

namespace bbkconv {
namespace tools {
namespace {

constexpr char kLineEnd[] = "\r\n";

}  // namespace

bool WriteCsv(const std::vector<StatusRecord>& records, FILE* out) {
  const std::vector<CsvColumn>& columns = CsvColumns();
  std::string line;
  for (size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) line.push_back(',');
    line += columns[i].name;
  }
  line += kLineEnd;
  std::fputs(line.c_str(), out);
  for (const StatusRecord& r : records) {
    line.clear();
    for (size_t i = 0; i < columns.size(); ++i) {
      if (i > 0) line.push_back(',');
      line += CsvField(FormatCsvValue(columns[i], r));
    }
    line += kLineEnd;
    std::fwrite(line.data(), 1, line.size(), out);
  }
  return std::ferror(out) == 0;
}

}  // namespace tools
}  // namespace bbkconv
