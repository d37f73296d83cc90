#include "SaveAs.h"

#include <QFileDialog>
#include <QFileInfo>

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

} // namespace SaveAs
