#pragma once
// Damage as bad luck leaves it in a database file, for the tests of what the
// program does with such a file.
#include <filesystem>
#include <fstream>
#include <string>

namespace qg::test {

// Spoils the first page of an SQLite database file past the file's header:
// the page that holds the schema, so that every use of the database finds it
// malformed while the file still opens.
inline void damageDatabaseSchema(const std::filesystem::path& file) {
    std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
    bytes.seekp(100);
    bytes << std::string(400, '\xff');
}

}  // namespace qg::test
