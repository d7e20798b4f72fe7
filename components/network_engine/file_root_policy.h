// FileRootPolicy - the one folder that incoming file operations may touch, and the check that
// keeps every requested path inside it.
#pragma once

#include <optional>

#include <QString>

namespace network_engine {

class FileRootPolicy
{
public:
    /// root is created when missing; symbolic links in it are resolved once here.
    explicit FileRootPolicy(const QString &root);

    /// The default root: "Quorvel_Dosyalar" in the user's home folder.
    static QString default_root();

    const QString &root() const { return m_root; }

    /// The real path for a requested one, or no value when it would leave the root. An empty
    /// request, "." and "/" name the root itself; a relative path is taken from the root. The
    /// target may be missing (a folder to create, a file to write); its parent must exist.
    std::optional<QString> resolve(const QString &requested) const;

private:
    bool inside(const QString &real) const;

    QString m_root;
};

} // namespace network_engine
