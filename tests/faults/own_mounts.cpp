/*
 * Wraps the Linux mount calls so that success gives nullopt and failure a text ending in the
 * system's error message. The namespace has to be entered first, because a mount lands in
 * whichever namespace the calling thread is in. The caller's optional is filled only once a mount
 * is complete, and from then on its destructor undoes it.
 */
#include "faults/own_mounts.h"

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>

#include "platform/platform.h"

namespace qg::test {
namespace {

std::string reason(const std::string& what) { return what + ": " + platform::errorText(errno); }

}  // namespace

std::optional<std::string> enterOwnMountNamespace() {
    if (::unshare(CLONE_NEWNS) != 0) return reason("cannot have a mount namespace of our own");
    // Nothing mounted here may spread to the namespace we came from.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return reason("cannot keep our mounts to ourselves");
    return std::nullopt;
}

std::optional<std::string> Mount::tmpfs(const std::string& folder, std::size_t bytes,
                                        std::optional<Mount>& mounted) {
    std::string options = "size=" + std::to_string(bytes);
    if (::mount("quillgate-test", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
        return reason("cannot mount a tmpfs on " + folder);
    mounted.emplace(Mount(folder));
    return std::nullopt;
}

std::optional<std::string> Mount::readOnly(const std::string& folder, std::optional<Mount>& mounted) {
    if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0)
        return reason("cannot bind " + folder + " on itself");
    // Owns the bind already made, so that a failed remount below unmounts it on return.
    Mount bound(folder);
    // A bind ignores MS_RDONLY when it is first made, hence this second step.
    if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        return reason("cannot make " + folder + " read-only");
    mounted.emplace(std::move(bound));
    return std::nullopt;
}

Mount::~Mount() {
    // An empty target marks a moved-from Mount, which must not unmount what its successor owns.
    // MNT_DETACH lets the unmount succeed while files are still open there.
    if (!target_.empty()) ::umount2(target_.c_str(), MNT_DETACH);
}

}  // namespace qg::test
