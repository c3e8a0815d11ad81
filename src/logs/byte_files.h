#pragma once
// Files read and written as bytes, piece by piece, so that a log of any size
// costs no more memory than one piece. Each object owns its open file and closes
// it in its destructor. Failures are Failures that name the file and the reason.
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace qg {

class ByteFileReader {
  public:
    // Opens the file for reading; a missing file fails like any other.
    explicit ByteFileReader(std::string path);
    ~ByteFileReader();
    ByteFileReader(const ByteFileReader&) = delete;
    ByteFileReader& operator=(const ByteFileReader&) = delete;

    // Reads up to size bytes into the buffer; fewer only at the end, none after it.
    std::size_t read(char* buffer, std::size_t size);
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    std::FILE* file_;
};

// Hands each piece of up to pieceSize bytes of the file to the function, in order.
void readFilePieces(const std::string& path, std::size_t pieceSize,
                    const std::function<void(std::string_view piece)>& piece);

// Appends the bytes to the file, made when missing, in a single write, so that
// a reader meets all of them or none of them.
void appendToFile(const std::string& path, std::string_view bytes);

class ByteFileWriter {
  public:
    // Creates the file, or empties it when it exists.
    explicit ByteFileWriter(std::string path);
    // Closes the file if close() was not called; an error then goes unreported.
    ~ByteFileWriter();
    ByteFileWriter(const ByteFileWriter&) = delete;
    ByteFileWriter& operator=(const ByteFileWriter&) = delete;

    void write(std::string_view bytes);
    // Closes the file, failing when the bytes could not all be written.
    void close();

  private:
    std::string path_;
    std::FILE* file_;
};

}  // namespace qg
