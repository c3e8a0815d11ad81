#include "logs/byte_files.h"

#include <cerrno>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "platform/platform.h"

namespace qg {
namespace {

[[noreturn]] void failOn(const std::string& path, int error) {
    throw Failure(path + ": " + platform::errorText(error));
}

}  // namespace

ByteFileReader::ByteFileReader(std::string path)
    : path_(std::move(path)), file_(std::fopen(path_.c_str(), "rb")) {
    if (!file_) failOn(path_, errno);
}

ByteFileReader::~ByteFileReader() { std::fclose(file_); }

std::size_t ByteFileReader::read(char* buffer, std::size_t size) {
    std::size_t count = std::fread(buffer, 1, size, file_);
    if (count < size && std::ferror(file_)) failOn(path_, errno);
    return count;
}

void readFilePieces(const std::string& path, std::size_t pieceSize,
                    const std::function<void(std::string_view piece)>& piece) {
    ByteFileReader reader(path);
    std::vector<char> buffer(pieceSize);
    while (std::size_t count = reader.read(buffer.data(), buffer.size())) piece({buffer.data(), count});
}

void appendToFile(const std::string& path, std::string_view bytes) {
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (!file) failOn(path, errno);
    std::setvbuf(file, nullptr, _IONBF, 0);
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    int error = errno;
    if (std::fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) failOn(path, error);
}

ByteFileWriter::ByteFileWriter(std::string path)
    : path_(std::move(path)), file_(std::fopen(path_.c_str(), "wb")) {
    if (!file_) failOn(path_, errno);
}

ByteFileWriter::~ByteFileWriter() {
    if (file_) std::fclose(file_);
}

void ByteFileWriter::write(std::string_view bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failOn(path_, errno);
}

void ByteFileWriter::close() {
    int result = std::fclose(std::exchange(file_, nullptr));
    if (result != 0) failOn(path_, errno);
}

}  // namespace qg
