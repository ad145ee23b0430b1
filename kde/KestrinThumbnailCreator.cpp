#include "KestrinThumbnailCreator.h"

#include "BoundedRun.h"

#include <KPluginFactory>
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <chrono>

K_PLUGIN_CLASS_WITH_JSON(KestrinThumbnailCreator, "kestrinthumbnail.json")

namespace {

constexpr std::chrono::seconds programTimeout{KESTRIN_KDE_THUMBNAIL_TIMEOUT};
// The program stops itself at its timeout; the kill is for a program that does not.
constexpr std::chrono::milliseconds killAfter = programTimeout + std::chrono::seconds{1};

}  // namespace

KestrinThumbnailCreator::KestrinThumbnailCreator(QObject* parent, const QVariantList& arguments)
    : KIO::ThumbnailCreator(parent, arguments) {}

KIO::ThumbnailResult KestrinThumbnailCreator::create(const KIO::ThumbnailRequest& request) {
    // The plugin is asked for every folder: one without a manifest fails here, without a program
    // started or a byte of it read.
    const QUrl url = request.url();
    if (!url.isLocalFile() ||
        !QFileInfo::exists(QDir(url.toLocalFile()).filePath("manifest.json"))) {
        return KIO::ThumbnailResult::fail();
    }
    // The request's size is in device pixels; the program takes points and pixels per point.
    const qreal scale = request.devicePixelRatio();
    const QSize pixels = request.targetSize();
    const QString size =
        QString::number(pixels.width() / scale) + 'x' + QString::number(pixels.height() / scale);
    const QStringList arguments{"--size",          size,
                                "--scale",         QString::number(scale),
                                "--timeout",       QString::number(programTimeout.count()),
                                url.toLocalFile(), "-"};
    const std::optional<QByteArray> png =
        kde::outputOfBoundedRun(KESTRIN_THUMBNAIL_INSTALLED, arguments, killAfter);
    QImage image;
    if (!png || !image.loadFromData(*png, "PNG")) {
        return KIO::ThumbnailResult::fail();
    }
    return KIO::ThumbnailResult::pass(image);
}

#include "KestrinThumbnailCreator.moc"
