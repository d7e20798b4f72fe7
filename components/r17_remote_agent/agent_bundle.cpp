// Building an agent installation package: a private folder holding the installers, the preset
// and the agent programs, and the same tree as a ZIP beside it.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

#include "components/crypto_protocol.h"
#include "components/r17_remote_agent.h"
#include "components/r17_remote_agent/bundle_preset.h"
#include "components/r17_remote_agent/preset_fields.h"
#include "components/r17_remote_agent/zip_writer.h"

// Resources of a static library are registered by hand, outside any namespace.
static void register_installer_resources()
{
    Q_INIT_RESOURCE(installers);
}

namespace r17_remote_agent {

namespace {

constexpr QFileDevice::Permissions PRIVATE_DIR =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr unsigned MODE_PROGRAM = 0755;
constexpr unsigned MODE_DATA = 0644;
constexpr unsigned MODE_SECRET = 0600;

const char LINUX_AGENT_NAME[] = "quorvel";
const char WINDOWS_AGENT[] = "R17_Remote_Agent.exe";
const char WINDOWS_PROGRAMS[][24] = {"service-host.exe", "R17_Remote_Agent.exe"};
/// Where a build keeps its deployed Windows programs, beside this program.
const char WINDOWS_PROGRAMS_FOLDER[] = "windows";

/// One package: its folder and the ZIP entries written so far, in the order written.
class PackageWriter
{
public:
    explicit PackageWriter(const QString &folder)
        : m_dir(folder)
        , m_root(QFileInfo(folder).fileName())
    {
    }

    bool add_dir(const QString &name)
    {
        if (!m_dir.mkpath(name))
            return fail(name);
        m_entries.push_back(
            {QString(), m_root + QLatin1Char('/') + name + QLatin1Char('/'), MODE_PROGRAM});
        return true;
    }

    bool add_bytes(const QString &name, const QByteArray &bytes, unsigned mode)
    {
        QSaveFile file(m_dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            return fail(name);
        return finish(name, mode);
    }

    bool add_copy(const QString &name, const QString &source, unsigned mode)
    {
        if (!QFile::copy(source, m_dir.filePath(name)))
            return fail(name);
        return finish(name, mode);
    }

    const QVector<ZipWriter::Entry> &entries() const { return m_entries; }
    QString error() const { return m_error; }

private:
    bool finish(const QString &name, unsigned mode)
    {
        const QString path = m_dir.filePath(name);
        QFile::setPermissions(path, permissions(mode));
        m_entries.push_back({path, m_root + QLatin1Char('/') + name, mode});
        return true;
    }

    bool fail(const QString &name)
    {
        m_error = QStringLiteral("Paket dosyası yazılamadı: %1").arg(m_dir.filePath(name));
        return false;
    }

    static QFileDevice::Permissions permissions(unsigned mode)
    {
        QFileDevice::Permissions p = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        if (mode & 0100)
            p |= QFileDevice::ExeOwner;
        return p;
    }

    QDir m_dir;
    QString m_root;
    QVector<ZipWriter::Entry> m_entries;
    QString m_error;
};

QByteArray installer_text(const char *resource, bool crlf)
{
    QFile file(QStringLiteral(":/r17_remote_agent/") + QLatin1String(resource));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray text = file.readAll();
    // cmd.exe misreads labels in batch files with bare line feeds.
    if (crlf)
        text.replace("\n", "\r\n");
    return text;
}

bool add_installers(PackageWriter &w)
{
    register_installer_resources();
    return w.add_bytes(QLatin1String(WINDOWS_INSTALLER),
               installer_text("windows_installer.bat", true), MODE_DATA)
        && w.add_bytes(QLatin1String(LINUX_INSTALLER), installer_text("linux_installer.sh", false),
            MODE_PROGRAM)
        && w.add_bytes(QLatin1String(MACOS_INSTALLER),
            installer_text("macos_installer.command", false), MODE_PROGRAM);
}

bool add_linux_agent(PackageWriter &w, const QString &program)
{
    if (!w.add_dir(QStringLiteral("linux"))
        || !w.add_copy(
            QStringLiteral("linux/") + QLatin1String(LINUX_AGENT_NAME), program, MODE_PROGRAM))
        return false;
    // The agent registers the fonts it finds beside itself.
    const QDir dir = QFileInfo(program).absoluteDir();
    for (const QString &font : dir.entryList({QStringLiteral("*.ttf")}, QDir::Files)) {
        if (!w.add_copy(QStringLiteral("linux/") + font, dir.filePath(font), MODE_DATA))
            return false;
    }
    return true;
}

/// What the agent loads from a folder: libraries, fonts and Qt's catalogues.
QStringList runtime_files(const QDir &dir)
{
    return dir.entryList(
        {QStringLiteral("*.dll"), QStringLiteral("*.ttf"), QStringLiteral("*.qm")}, QDir::Files);
}

bool add_files(PackageWriter &w, const QDir &dir, const QStringList &files, const QString &target)
{
    for (const QString &file : files) {
        if (!w.add_copy(target + QLatin1Char('/') + file, dir.filePath(file), MODE_PROGRAM))
            return false;
    }
    return true;
}

/// A deployed folder's runtime: its own files, and those of its plug-in folders (Qt's
/// "platforms", "translations"), each folder in the package only when it has some.
bool add_agent_runtime(PackageWriter &w, const QDir &programs)
{
    if (!add_files(w, programs, runtime_files(programs), QStringLiteral("windows")))
        return false;
    for (const QString &sub : programs.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir dir(programs.filePath(sub));
        const QStringList files = runtime_files(dir);
        const QString target = QStringLiteral("windows/") + sub;
        if (!files.isEmpty() && (!w.add_dir(target) || !add_files(w, dir, files, target)))
            return false;
    }
    return true;
}

bool add_windows_programs(PackageWriter &w, const QString &dir)
{
    if (!w.add_dir(QStringLiteral("windows")))
        return false;
    for (const char *name : WINDOWS_PROGRAMS) {
        const QString source = QDir(dir).filePath(QLatin1String(name));
        if (QFileInfo::exists(source)
            && !w.add_copy(QStringLiteral("windows/") + QLatin1String(name), source, MODE_PROGRAM))
            return false;
    }
    // A folder with the agent is a deployed one: what the agent loads goes along with it.
    if (!QFileInfo::exists(QDir(dir).filePath(QLatin1String(WINDOWS_AGENT))))
        return true;
    return add_agent_runtime(w, QDir(dir));
}

/// A new folder of out_dir named after the moment; never one that exists already.
QString make_package_folder(const QString &out_dir)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    QDir out(out_dir);
    for (int n = 1; n < 100; ++n) {
        QString name = QStringLiteral("Quorvel_Ajan_Paketi_") + stamp;
        if (n > 1)
            name += QLatin1Char('_') + QString::number(n);
        if (!QFileInfo::exists(out.filePath(name + QStringLiteral(".zip"))) && out.mkdir(name)) {
            QFile::setPermissions(out.filePath(name), PRIVATE_DIR);
            return out.filePath(name);
        }
    }
    return {};
}

AgentBundleResult failure(const QString &error)
{
    AgentBundleResult result;
    result.error = error;
    return result;
}

QString agent_program(const AgentBundleRequest &r)
{
    return r.agent_program.isEmpty() ? QCoreApplication::applicationFilePath() : r.agent_program;
}

QString windows_programs_dir(const AgentBundleRequest &r)
{
    if (!r.windows_programs_dir.isEmpty())
        return r.windows_programs_dir;
    const QDir here(QCoreApplication::applicationDirPath());
    const QString deployed = here.filePath(QLatin1String(WINDOWS_PROGRAMS_FOLDER));
    return QFileInfo(deployed).isDir() ? deployed : here.path();
}

QString write_package(const QString &folder, const AgentBundleRequest &r, const QJsonObject &preset,
    const QString &zip_path)
{
    PackageWriter w(folder);
    const bool written = add_installers(w)
        && w.add_bytes(QLatin1String(AGENT_PRESET_FILE),
            QJsonDocument(preset).toJson(QJsonDocument::Indented), MODE_SECRET)
        && add_linux_agent(w, agent_program(r)) && add_windows_programs(w, windows_programs_dir(r));
    if (!written)
        return w.error();
    ZipWriter zip;
    if (!zip.write(zip_path, w.entries()))
        return zip.error();
    QFile::setPermissions(zip_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return {};
}

} // namespace

AgentBundleResult build_remote_agent_bundle(const AgentBundleRequest &r)
{
    if (const std::optional<QString> problem = bundle_request_problem(r))
        return failure(*problem);
    const QFileInfo program(agent_program(r));
    if (!program.isFile() || !program.isExecutable())
        return failure(QStringLiteral("Ajan programı bulunamadı: %1").arg(program.filePath()));
    if (!QDir().mkpath(r.output_dir))
        return failure(QStringLiteral("Paket klasörü oluşturulamadı: %1").arg(r.output_dir));
    // The packages hold the controller's key and a password verifier: this user's only, and
    // so is what is made in the folder from now on.
    crypto_protocol::restrict_to_owner(r.output_dir);
    const QString folder = make_package_folder(r.output_dir);
    if (folder.isEmpty())
        return failure(QStringLiteral("Paket klasörü oluşturulamadı: %1").arg(r.output_dir));

    const QJsonObject preset = bundle_preset(r);
    const QString zip_path = folder + QStringLiteral(".zip");
    const QString error = write_package(folder, r, preset, zip_path);
    if (!error.isEmpty()) {
        QDir(folder).removeRecursively();
        QFile::remove(zip_path);
        return failure(error);
    }
    AgentBundleResult result;
    result.ok = true;
    result.zip_path = zip_path;
    result.folder = folder;
    for (const char *key :
        {preset_fields::ORGANIZATION, preset_fields::RELAY_HOST, preset_fields::RELAY_PORT})
        result.preset.insert(QLatin1String(key), preset.value(QLatin1String(key)));
    return result;
}

} // namespace r17_remote_agent
