#include "platform/posix/KeptAccess.h"

#include "platform/Error.h"
#include "platform/posix/PosixError.h"

#include <acl/libacl.h>
#include <sys/acl.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

namespace vorel {

namespace {

constexpr char kAccessListLost[] = "The output's access list could not be kept; not replaced";
constexpr char kAttributesLost[] =
    "The output's extended attributes could not be kept; not replaced";

// The file system keeps no access lists, or no extended attributes of that kind.
bool unsupported(int number) {
    return number == ENOTSUP || number == EOPNOTSUPP || number == ENOSYS;
}

// Out of descriptors is said as it is, whatever was being done.
Error keptError(int number, const char* message, const std::string& path) {
    if (number == EMFILE || number == ENFILE || number == ENOMEM)
        return posixError(number, path);
    return Error(number, message, path);
}

struct AclFree {
    void operator()(void* acl) const { ::acl_free(acl); }
};
using Acl = std::unique_ptr<std::remove_pointer_t<acl_t>, AclFree>;

bool startsWith(const std::string& text, const char* start) {
    return text.compare(0, std::strlen(start), start) == 0;
}

// The names of `from`'s attributes; false where the file system has none.
bool attributeNames(const ReplacedFile& from, std::vector<std::string>& names) {
    std::vector<char> list;
    for (;;) {
        const ssize_t size = from.path.empty() ? ::flistxattr(from.fd, nullptr, 0)
                                               : ::listxattr(from.path.c_str(), nullptr, 0);
        if (size < 0)
            return false;
        list.resize(static_cast<std::size_t>(size) + 1);
        const ssize_t got = from.path.empty()
                                ? ::flistxattr(from.fd, list.data(), list.size())
                                : ::listxattr(from.path.c_str(), list.data(), list.size());
        if (got >= 0) {
            for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
                names.emplace_back(&list[at]);
                at += names.back().size() + 1;
            }
            return true;
        }
        if (errno != ERANGE) // grown since it was measured: measured again
            return false;
    }
}

// The value of `name` on `from`; false with errno set when it cannot be read.
bool attributeValue(const ReplacedFile& from, const std::string& name, std::vector<char>& value) {
    for (;;) {
        const ssize_t size = from.path.empty()
                                 ? ::fgetxattr(from.fd, name.c_str(), nullptr, 0)
                                 : ::getxattr(from.path.c_str(), name.c_str(), nullptr, 0);
        if (size < 0)
            return false;
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got =
            from.path.empty()
                ? ::fgetxattr(from.fd, name.c_str(), value.data(), value.size())
                : ::getxattr(from.path.c_str(), name.c_str(), value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
}

bool sameValue(int fd, const std::string& name, const std::vector<char>& value) {
    std::vector<char> now(value.size() + 1);
    const ssize_t got = ::fgetxattr(fd, name.c_str(), now.data(), now.size());
    return got >= 0 && static_cast<std::size_t>(got) == value.size() &&
           std::memcmp(now.data(), value.data(), value.size()) == 0;
}

// What the list's entry of the given kind allows (ACL_READ, ACL_WRITE and ACL_EXECUTE are 4, 2 and
// 1, as the mode's bits are); all three where the list has no such entry.
mode_t entryBits(acl_t acl, acl_tag_t kind) {
    acl_entry_t entry;
    for (int which = ACL_FIRST_ENTRY; ::acl_get_entry(acl, which, &entry) == 1;
         which = ACL_NEXT_ENTRY) {
        acl_tag_t tag;
        acl_permset_t permissions;
        if (::acl_get_tag_type(entry, &tag) != 0 || tag != kind ||
            ::acl_get_permset(entry, &permissions) != 0)
            continue;
        mode_t bits = 0;
        for (const acl_perm_t bit : {ACL_READ, ACL_WRITE, ACL_EXECUTE})
            if (::acl_get_perm(permissions, bit) == 1)
                bits |= static_cast<mode_t>(bit);
        return bits;
    }
    return 07;
}

} // namespace

mode_t keepAccessList(const ReplacedFile& from, int to, mode_t mode, const std::string& shownPath) {
    const mode_t groupBits = (mode >> 3) & 07;
    const Acl acl(from.path.empty() ? ::acl_get_fd(from.fd)
                                    : ::acl_get_file(from.path.c_str(), ACL_TYPE_ACCESS));
    if (!acl) {
        if (unsupported(errno))
            return groupBits;
        throw keptError(errno, kAccessListLost, shownPath);
    }
    // With a list beyond the mode, the mode's group bits are its mask, and the owning group gets
    // its own entry within the mask.
    const mode_t owningGroup = ::acl_equiv_mode(acl.get(), nullptr) == 0
                                   ? groupBits
                                   : entryBits(acl.get(), ACL_GROUP_OBJ) & groupBits;
    if (::acl_set_fd(to, acl.get()) == 0)
        return owningGroup;
    const int number = errno;
    // A list that says no more than the mode bits: the mode carries it.
    if (unsupported(number) && ::acl_equiv_mode(acl.get(), nullptr) == 0)
        return owningGroup;
    throw keptError(number, kAccessListLost, shownPath);
}

void keepExtendedAttributes(const ReplacedFile& from, int to, const std::string& shownPath) {
    std::vector<std::string> names;
    if (!attributeNames(from, names)) {
        if (unsupported(errno))
            return;
        throw keptError(errno, kAttributesLost, shownPath);
    }
    std::vector<char> value;
    for (const std::string& name : names) {
        if (name == "system.posix_acl_access" || name == "system.posix_acl_default" ||
            name == "security.capability")
            continue;
        if (!attributeValue(from, name, value)) {
            if (errno == ENODATA) // removed since the names were read
                continue;
            throw keptError(errno, kAttributesLost, shownPath);
        }
        // The security label a new file gets in the same folder is mostly the old one's: setting
        // it again would ask for a permission that changing it needs.
        if (startsWith(name, "security.") && sameValue(to, name, value))
            continue;
        if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) == 0)
            continue;
        if (startsWith(name, "security.") && (errno == EPERM || errno == EACCES))
            continue;
        throw keptError(errno, kAttributesLost, shownPath);
    }
}

} // namespace vorel
