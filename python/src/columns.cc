// Each column is one numpy array, allocated with the GIL held and filled
// without it; the texts become Python strings, which needs the GIL.
#include "columns.h"

#include <pybind11/numpy.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "civil_time.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace bbkconv_python {
namespace {

// Converts arrays of C structs to Python columns and back, guided by field tables. Reading goes
// field by field through RecordsToColumns; writing needs ColumnRows first, to size the zeroed
// records that ColumnsToRecords then fills. The kind picks the path: texts are handled one Python
// object at a time with the GIL held, all else by FillColumn and StoreColumn on raw bytes without
// it. ColumnDtype must agree with both loops, because the dtype fixes the width of the array
// elements they step over.
bool IsText(FieldKind kind) {
  return kind == FieldKind::kText || kind == FieldKind::kLocaleText || kind == FieldKind::kCString;
}

// Widens an integer of 1, 2 or 4 bytes with its sign, so a byte of 0xFF gives -1; any other size
// is read as 8 bytes. The copies through memcpy avoid unaligned access and aliasing trouble in the
// raw record bytes.
int64_t ReadSigned(const uint8_t* p, size_t size) {
  switch (size) {
    case 1: return static_cast<int8_t>(*p);
    case 2: {
      int16_t v;
      std::memcpy(&v, p, 2);
      return v;
    }
    case 4: {
      int32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
    default: {
      int64_t v;
      std::memcpy(&v, p, 8);
      return v;
    }
  }
}

// The counterpart of ReadSigned: keeps the low bytes of value, so a value too large for the size
// wraps instead of failing.
void WriteInteger(int64_t value, uint8_t* p, size_t size) {
  switch (size) {
    case 1: {
      const uint8_t v = static_cast<uint8_t>(value);
      std::memcpy(p, &v, 1);
      break;
    }
    case 2: {
      const uint16_t v = static_cast<uint16_t>(value);
      std::memcpy(p, &v, 2);
      break;
    }
    case 4: {
      const uint32_t v = static_cast<uint32_t>(value);
      std::memcpy(p, &v, 4);
      break;
    }
    default: std::memcpy(p, &value, 8);
  }
}

py::str TextOf(const Field& field, const uint8_t* record) {
  const char* text = nullptr;
  size_t length = 0;
  if (field.kind == FieldKind::kCString) {
    // The record holds a pointer here, so the pointer itself is copied out first and then
    // followed.
    std::memcpy(&text, record + field.offset, sizeof text);
    if (text == nullptr) text = "";
    length = std::strlen(text);
  } else {
    // A text that fills its array has no NUL; it ends with the array.
    text = reinterpret_cast<const char*>(record + field.offset);
    length = strnlen(text, field.size);
  }
  PyObject* object =
      field.kind == FieldKind::kLocaleText
          ? PyUnicode_DecodeLocaleAndSize(text, static_cast<Py_ssize_t>(length), "surrogateescape")
          : PyUnicode_DecodeUTF8(text, static_cast<Py_ssize_t>(length), "replace");
  // Both decoders return a new reference or null with a Python error set. The null is thrown on,
  // and the reference is taken over without a second count, which would leak the string.
  if (object == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(object);
}

// Fills column from the records; runs without the GIL.
void FillColumn(const Field& field, const uint8_t* records, size_t count, size_t stride,
                uint8_t* column) {
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* value = records + i * stride + field.offset;
    switch (field.kind) {
      case FieldKind::kFloat:
      case FieldKind::kSigned:
      // Copied bit for bit, with field.size as the step in the column. For kFloat the dtype is
      // always f8, so such a member must be 8 bytes wide.
      case FieldKind::kUnsigned: std::memcpy(column + i * field.size, value, field.size); break;
      // A numpy bool takes one byte whatever the member's size, and any nonzero value must become
      // exactly 1: an int32_t of 256 gives true, though its low byte is 0.
      case FieldKind::kBool: column[i] = ReadSigned(value, field.size) != 0; break;
      case FieldKind::kTime: {
        bbk_time_t time;
        std::memcpy(&time, value, sizeof time);
        const int64_t ns = TimeToNanoseconds(time);
        std::memcpy(column + i * 8, &ns, 8);
        break;
      }
      case FieldKind::kKeyTime: {
        // Reads 8 bytes regardless of field.size, so a kKeyTime member must be 64 bits wide.
        const int64_t ns = KeyToNanoseconds(ReadSigned(value, 8));
        std::memcpy(column + i * 8, &ns, 8);
        break;
      }
      default: break;
    }
  }
}

// Writes the column into the records; runs without the GIL.
void StoreColumn(const Field& field, const uint8_t* column, uint8_t* records, size_t count,
                 size_t stride) {
  for (size_t i = 0; i < count; ++i) {
    uint8_t* value = records + i * stride + field.offset;
    switch (field.kind) {
      case FieldKind::kFloat:
      case FieldKind::kSigned:
      case FieldKind::kUnsigned: std::memcpy(value, column + i * field.size, field.size); break;
      // Widens the one-byte bool to the member's full size, so no byte of a larger flag is left
      // unset.
      case FieldKind::kBool: WriteInteger(column[i] != 0, value, field.size); break;
      case FieldKind::kTime: {
        int64_t ns;
        std::memcpy(&ns, column + i * 8, 8);
        const bbk_time_t time = NanosecondsToTime(ns);
        std::memcpy(value, &time, sizeof time);
        break;
      }
      case FieldKind::kKeyTime: {
        int64_t ns;
        std::memcpy(&ns, column + i * 8, 8);
        // Keys count whole seconds, so the fraction is dropped: 1500000000 ns gives 1. NaT is
        // tested first because it is the smallest int64_t and would otherwise divide into a large
        // negative key.
        const int64_t key = ns == kNotATime ? 0 : ns / 1000000000;
        std::memcpy(value, &key, 8);
        break;
      }
      default: break;
    }
  }
}

// Copies a str (UTF-8), bytes, or None / NaN (empty) into a text field,
// cut to leave room for its NUL.
void StoreText(const Field& field, const py::handle& item, uint8_t* record) {
  // Stays empty for None and NaN, the usual marks of a missing text in pandas, so only the NUL is
  // stored. NaN is recognized as the float that differs from itself; another number, such as 3.5,
  // is refused.
  std::string text;
  if (py::isinstance<py::str>(item)) {
    text = item.cast<std::string>();
  } else if (py::isinstance<py::bytes>(item)) {
    text = item.cast<std::string>();
  } else if (!item.is_none() &&
             !(py::isinstance<py::float_>(item) && item.cast<double>() != item.cast<double>())) {
    throw py::value_error("column " + field.name + " holds a value that is not a text");
  }
  // In an 8-byte field a text of 10 bytes keeps 7 and gets its NUL at index 7. The size must be at
  // least 1, or the subtraction would wrap.
  const size_t length = std::min(text.size(), field.size - 1);
  std::memcpy(record + field.offset, text.data(), length);
  record[field.offset + length] = 0;
}

}  // namespace

std::string ColumnDtype(const Field& field) {
  switch (field.kind) {
    case FieldKind::kFloat: return "f8";
    case FieldKind::kSigned: return "i" + std::to_string(field.size);
    case FieldKind::kUnsigned: return "u" + std::to_string(field.size);
    case FieldKind::kBool: return "?";
    case FieldKind::kTime:
    case FieldKind::kKeyTime: return "datetime64[ns]";
    default: return "O";
  }
}

py::dict RecordsToColumns(const std::vector<Field>& fields, const uint8_t* records, size_t count,
                          size_t stride) {
  py::dict columns;
  for (const Field& field : fields) {
    if (IsText(field.kind)) {
      py::list texts(count);
      for (size_t i = 0; i < count; ++i) {
        texts[i] = TextOf(field, records + i * stride);
      }
      columns[field.name.c_str()] = std::move(texts);
      continue;
    }
    py::array column(py::dtype(ColumnDtype(field)),
                     py::array::ShapeContainer{static_cast<py::ssize_t>(count)});
    // The array is new and not yet in the dict, so no other thread can see it while it is filled
    // without the GIL. With no records it stays an empty array of the right dtype.
    uint8_t* data = static_cast<uint8_t*>(column.mutable_data());
    {
      py::gil_scoped_release release;
      FillColumn(field, records, count, stride, data);
    }
    columns[field.name.c_str()] = std::move(column);
  }
  return columns;
}

size_t ColumnRows(const std::vector<Field>& fields, const py::dict& columns) {
  // Tells "no column yet" from "a column with no rows": lengths 0 and then 5 must raise, not pass
  // as 5.
  bool found = false;
  size_t rows = 0;
  for (const Field& field : fields) {
    if (!columns.contains(field.name)) continue;
    const size_t length = py::len(columns[field.name.c_str()]);
    if (found && length != rows) {
      throw py::value_error("column " + field.name + " has " + std::to_string(length) +
                            " rows, the others " + std::to_string(rows));
    }
    found = true;
    rows = length;
  }
  return rows;
}

void ColumnsToRecords(const std::vector<Field>& fields, const py::dict& columns, uint8_t* records,
                      size_t count, size_t stride) {
  const py::module_ numpy = py::module_::import("numpy");
  for (const Field& field : fields) {
    if (!columns.contains(field.name)) continue;
    const py::object values = columns[field.name.c_str()];
    if (IsText(field.kind)) {
      // The record has room only for a pointer, and nothing here could own the text behind it, so
      // the column is ignored and the pointer stays null.
      if (field.kind == FieldKind::kCString) continue;
      const py::sequence items = numpy.attr("asarray")(values, "dtype"_a = "O");
      for (size_t i = 0; i < count; ++i) {
        StoreText(field, items[i], records + i * stride);
      }
      continue;
    }
    py::array column;
    try {
      py::object converted = numpy.attr("asarray")(values, "dtype"_a = ColumnDtype(field));
      if (field.kind == FieldKind::kTime || field.kind == FieldKind::kKeyTime) {
        // Shows the same 8 bytes as integers, in which NaT is the value of kNotATime.
        converted = converted.attr("view")("i8");
      }
      // StoreColumn steps through packed elements; a sliced array, such as every second row, has
      // gaps and is copied into a packed one here.
      column = numpy.attr("ascontiguousarray")(converted);
    } catch (py::error_already_set& e) {
      // Only errors about the values are reworded with the column's name; others, such as
      // MemoryError, go on unchanged.
      if (!e.matches(PyExc_ValueError) && !e.matches(PyExc_TypeError)) throw;
      throw py::value_error("column " + field.name + " cannot be read as " + ColumnDtype(field) +
                            ": " + e.what());
    }
    const uint8_t* data = static_cast<const uint8_t*>(column.data());
    // Declared after column, so it is destroyed first and the GIL is back before the array's
    // reference is dropped. StoreColumn checks no bounds: count must be the length that ColumnRows
    // found.
    py::gil_scoped_release release;
    StoreColumn(field, data, records, count, stride);
  }
}

}  // namespace bbkconv_python
