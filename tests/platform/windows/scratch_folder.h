/*
 * Lets the Windows tests speak UTF-8 throughout while files, folders and variables are reached
 * through the wide functions. wide() converts names on the way in and utf8() converts texts on the
 * way back, and the other helpers build on them. The two classes make their change in the
 * constructor and undo it in the destructor, and they cannot be copied, as a copy would undo it a
 * second time.
 */
#pragma once
// Test helpers for Windows: a fresh folder in the temporary folder, whose name
// is not ASCII, removed with all it holds at the end of the test; environment
// settings restored likewise; UTF-8 and UTF-16 texts; whole files as bytes.
#include <windows.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

namespace qg::test {

inline std::wstring wide(const std::string& utf8) {
    // UTF-16 never needs more units than UTF-8 has bytes (the euro sign takes three bytes and one
    // unit), so one call is enough and the result is then cut to size. Empty text gives 0 and
    // stays empty.
    std::wstring result(utf8.size(), L'\0');
    result.resize(
        static_cast<std::size_t>(::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                                       result.data(), static_cast<int>(result.size()))));
    return result;
}

inline std::string utf8(const std::wstring& text) {
    // Three bytes for each unit is the most UTF-8 can need: a surrogate pair is two units and
    // takes four.
    std::string result(text.size() * 3, '\0');
    result.resize(static_cast<std::size_t>(
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                              static_cast<int>(result.size()), nullptr, nullptr)));
    return result;
}

class ScratchFolder {
  public:
    ScratchFolder() {
        // Tells apart the folders of one run, as the process ID does for runs side by side.
        static std::atomic<int> count{0};
        wchar_t temporary[MAX_PATH];
        ::GetTempPathW(MAX_PATH, temporary);
        // GetTempPathW's path ends in a backslash already.
        path_ = utf8(temporary) + "quillgate-test-J\xc3\xbcrgen-" + std::to_string(::GetCurrentProcessId()) +
                "-" + std::to_string(count++);
        // This also fails if the folder exists, so leftovers are never taken over.
        if (!::CreateDirectoryW(wide(path_).c_str(), nullptr))
            throw std::runtime_error("cannot make a scratch folder");
    }
    ~ScratchFolder() {
        // Errors are dropped because a destructor must not throw.
        std::error_code ignored;
        std::filesystem::remove_all(wide(path_), ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder's path in UTF-8, without a final separator.
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

  private:
    std::string path_;
};

// Sets (or, given nothing, removes) the variable for the life of the object.
class ScopedEnvironment {
  public:
    ScopedEnvironment(const std::string& name, const std::optional<std::string>& value) : name_(wide(name)) {
        // Without a buffer the size includes the final null, while the second call gives the
        // length without it: "abc" gives 4, then 3. A variable set to nothing gives 1, so it is
        // told from a missing one, which gives 0 and leaves old_ empty.
        const DWORD size = ::GetEnvironmentVariableW(name_.c_str(), nullptr, 0);
        if (size > 0) {
            std::wstring old(size, L'\0');
            old.resize(::GetEnvironmentVariableW(name_.c_str(), old.data(), size));
            old_ = old;
        }
        set(value ? std::optional<std::wstring>(wide(*value)) : std::nullopt);
    }
    ~ScopedEnvironment() { set(old_); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    void set(const std::optional<std::wstring>& value) {
        ::SetEnvironmentVariableW(name_.c_str(), value ? value->c_str() : nullptr);
    }
    std::wstring name_;
    std::optional<std::wstring> old_;
};

inline bool isFolder(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

inline bool exists(const std::string& path) {
    return ::GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline std::string readFileBytes(const std::string& path) {
    std::ifstream in(std::filesystem::path(wide(path)), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFileBytes(const std::string& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are in the file on
    // return.
    std::ofstream(std::filesystem::path(wide(path)), std::ios::binary) << bytes;
}

}  // namespace qg::test
