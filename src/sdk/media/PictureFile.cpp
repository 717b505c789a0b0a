#include "PictureFile.h"

#include "FrameConverter.h"
#include "platform/AtomicFile.h"

#include <QtCore/QBuffer>
#include <QtCore/QString>

namespace media {

int WritePictureFile(const AVFrame* frame, const std::string& path) {
    if (!frame || path.empty()) return kNoPicture;
    const QImage picture = ConvertWholeFrame(frame);
    if (picture.isNull()) return kNoPicture;
    const QString name = QString::fromUtf8(path.c_str());
    const char* format = name.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive) ? "BMP" : "JPG";
    // Encoded in memory first: the file is then written with a count the disk must match, which
    // an encoder writing straight to the file does not check.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, format, 90)) return kNoPicture;
    return WriteOperatorFile(name, bytes);
}

}  // namespace media
