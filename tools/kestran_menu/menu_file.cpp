/*
 * Converts between the raw bytes of a menu file and a MenuFile by copying fixed-size records
 * straight to and from memory, so the layout of IconRecord must stay the layout on disk. A single
 * byte after the last record is kept apart, and serializing a parsed file gives its bytes back.
 */
#include "tools/kestran_menu/menu_file.h"

#include <cstring>

namespace kestran::menu {

namespace {
constexpr std::size_t kRecord = IconRecord::kSize;
}

std::string ParseMenuFile(std::string_view bytes, MenuFile& file) {
  if (bytes.empty()) return "the file is empty, and Kestran refuses an empty menu file";
  const std::size_t spare = bytes.size() % kRecord;
  // With 555-byte records, 1111 bytes leave 1 over and give two records and a spare byte; 1112
  // leave 2 and are refused before `file` is changed.
  if (spare > 1) {
    return std::to_string(bytes.size()) + " bytes is no whole number of 555-byte records (" + std::to_string(spare) +
           " bytes over; Kestran tolerates one)";
  }
  file.records.resize(bytes.size() / kRecord);
  for (std::size_t r = 0; r < file.records.size(); ++r) {
    std::memcpy(&file.records[r], bytes.data() + r * kRecord, kRecord);
  }
  // Drops a spare byte left by an earlier parse into the same object.
  file.spareByte.reset();
  if (spare == 1) file.spareByte = static_cast<std::uint8_t>(bytes.back());
  return {};
}

std::string SerializeMenuFile(const MenuFile& file) {
  std::string bytes(file.records.size() * kRecord, '\0');
  for (std::size_t r = 0; r < file.records.size(); ++r) std::memcpy(bytes.data() + r * kRecord, &file.records[r], kRecord);
  if (file.spareByte) bytes.push_back(static_cast<char>(*file.spareByte));
  return bytes;
}

// The view spans the whole field, padding included, and points into the record, which must outlive
// it.
std::string_view FieldText(const std::array<char, 20>& field) { return {field.data(), field.size()}; }
std::string_view FieldText(const std::array<char, 15>& field) { return {field.data(), field.size()}; }
std::string_view FieldText(const std::array<char, 4>& field) { return {field.data(), field.size()}; }

}  // namespace kestran::menu
