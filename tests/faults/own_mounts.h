#pragma once
// Mounts for the disk faults. They are made in a mount namespace of the test
// process's own, which the programs it starts inherit: the rest of the machine
// never sees them, and they vanish with the test process whatever happens.
// Each Mount is undone by its destructor.
#include <cstddef>
#include <optional>
#include <string>

namespace qg::test {

// Moves the calling thread (and what it starts later) into a mount namespace of
// its own. Gives the reason when the system does not allow it.
std::optional<std::string> enterOwnMountNamespace();

class Mount {
  public:
    // A tmpfs of that many bytes on the folder. Gives the reason on failure.
    static std::optional<std::string> tmpfs(const std::string& folder, std::size_t bytes,
                                            std::optional<Mount>& mounted);
    // The folder again on itself, read-only. Files already open for writing
    // keep their way to the disk; every new opening, creation or rename fails.
    static std::optional<std::string> readOnly(const std::string& folder, std::optional<Mount>& mounted);

    ~Mount();
    Mount(Mount&& other) noexcept : target_(std::move(other.target_)) { other.target_.clear(); }
    Mount(const Mount&) = delete;
    Mount& operator=(const Mount&) = delete;
    Mount& operator=(Mount&&) = delete;

  private:
    explicit Mount(std::string target) : target_(std::move(target)) {}
    std::string target_;
};

}  // namespace qg::test
