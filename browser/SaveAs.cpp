#include "SaveAs.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>
#include <filesystem>
#include <system_error>

namespace {

// What a Linux file system takes as one name.
constexpr int MaxNameBytes = 255;

// The longest start of `text` whose UTF-8 form has at most `bytes` bytes, ending between characters.
QString FirstBytes(const QString &text, int bytes)
{
    int used = 0;
    int end = 0;
    while (end < text.size()) {
        const bool pair = text.at(end).isHighSurrogate() && end + 1 < text.size();
        const int length = pair ? 2 : 1;
        const int size = int(text.mid(end, length).toUtf8().size());
        if (used + size > bytes)
            break;
        used += size;
        end += length;
    }
    return text.left(end);
}

std::filesystem::path FsPath(const QString &path)
{
    return std::filesystem::path(path.toStdU16String());
}

// Through a temporary file beside the target, renamed over it once complete and on the disk.
bool CopyInPlace(const QString &from, const QString &target, QString *why)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        *why = in.errorString();
        return false;
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *why = out.errorString();
        return false;
    }
    QByteArray block(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 read = in.read(block.data(), block.size());
        if (read < 0) {
            *why = in.errorString();
            out.cancelWriting();
            return false;
        }
        if (read == 0)
            break;
        // A full disk takes part of a block, and tells why only at the next write.
        for (qint64 written = 0; written < read;) {
            const qint64 now = out.write(block.constData() + written, read - written);
            if (now <= 0) {
                *why = out.errorString();
                out.cancelWriting();
                return false;
            }
            written += now;
        }
    }
    if (!out.commit()) {
        *why = out.errorString();
        return false;
    }
    return true;
}

int Utf8Size(const QString &text)
{
    return int(text.toUtf8().size());
}

// A name cut to `bytes` UTF-8 bytes keeps its extension (".txt", ".zip"), the part a desktop opens it by.
QString CapName(const QString &name, int bytes)
{
    if (Utf8Size(name) <= bytes)
        return name;
    const QString suffix = QFileInfo(name).suffix();
    const QString extension = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    if (extension.isEmpty() || Utf8Size(extension) > bytes / 4)
        return FirstBytes(name, bytes);
    const QString stem = name.chopped(int(extension.size()));
    return FirstBytes(stem, bytes - Utf8Size(extension)) + extension;
}

} // namespace

namespace SaveAs {

QString CleanFileName(const QString &suggested)
{
    QString name;
    for (const QChar c : suggested) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            name += QLatin1Char('_');
        else if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format)
            name += c;
    }
    name = name.trimmed();
    // No hidden files, and neither "." nor "..".
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return name.isEmpty() ? QStringLiteral("download") : CapName(name, MaxNameBytes);
}

QFileDialog *Dialog(QWidget *owner, const QString &proposed)
{
    auto *dialog = new QFileDialog(owner, QStringLiteral("保存文件"), proposed);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setWindowModality(Qt::WindowModal);
    return dialog;
}

bool Place(const QString &from, const QString &target, QString *why)
{
    // On one file system a rename, which replaces the old file in one step.
    std::error_code error;
    std::filesystem::rename(FsPath(from), FsPath(target), error);
    if (!error)
        return true;
    if (error != std::errc::cross_device_link) {
        *why = QString::fromStdString(error.message());
        return false;
    }
    return CopyInPlace(from, target, why);
}

void TellNotSaved(QWidget *owner, const QString &target, const QString &why)
{
    QString text = QStringLiteral("无法保存 %1：%2").arg(QDir::toNativeSeparators(target), why);
    if (QFileInfo::exists(target))
        text += QStringLiteral("\n原有的文件未改动。");
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("保存文件"), text, QMessageBox::Ok, owner);
    box->setObjectName(QStringLiteral("DownloadNotSaved"));
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace SaveAs
