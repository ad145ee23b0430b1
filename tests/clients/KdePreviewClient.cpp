// Asks KDE's preview job (KIO::filePreview, as Dolphin asks it) for the covers of book packages,
// with the preview plugins a user has enabled after unticking "Folders": KDE's folder preview
// would otherwise take every folder. Run by kde_preview_test.sh, which installs the build, gives
// this a private HOME and a session bus, and sets QT_QPA_PLATFORM=offscreen.
// KESTRIN_TEST_BOOKS names a folder that holds Lighthouse.kbook, Draft.kbook and plain (a folder
// that is no book); KESTRIN_TEST_PROGRAM the installed KestrinThumbnail, whose own output each
// preview must be.
#include <KFileItem>
#include <KIO/PreviewJob>
#include <KPluginMetaData>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <ostream>

namespace {

const QString pluginId = "kestrinthumbnail";

QString books() { return qEnvironmentVariable("KESTRIN_TEST_BOOKS"); }
QString program() { return qEnvironmentVariable("KESTRIN_TEST_PROGRAM"); }

struct Preview {
    std::optional<QImage> image;
    bool failed = false;
    std::chrono::milliseconds took{};
};

// One item through a preview job, from an empty thumbnail cache so that the plugin draws it.
Preview previewOf(const QString& path, int size, qreal devicePixelRatio) {
    QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/thumbnails")
        .removeRecursively();
    QStringList enabled = KIO::PreviewJob::defaultPlugins();
    enabled.removeAll("directorythumbnail");
    KIO::PreviewJob* job = KIO::filePreview(KFileItemList{KFileItem(QUrl::fromLocalFile(path))},
                                            QSize(size, size), &enabled);
    job->setDevicePixelRatio(devicePixelRatio);
    Preview preview;
    QObject::connect(
        job, &KIO::PreviewJob::gotPreview,
        [&preview](const KFileItem&, const QPixmap& pixmap) { preview.image = pixmap.toImage(); });
    QObject::connect(job, &KIO::PreviewJob::failed,
                     [&preview](const KFileItem&) { preview.failed = true; });
    QElapsedTimer clock;
    clock.start();
    job->exec();
    preview.took = std::chrono::milliseconds(clock.elapsed());
    return preview;
}

QImage drawnByTheProgram(const QString& path, int size, qreal devicePixelRatio) {
    QProcess process;
    process.start(program(), {"-s", QString::number(size), "--scale",
                              QString::number(devicePixelRatio), path, "-"});
    process.waitForFinished(-1);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QImage::fromData(process.readAllStandardOutput(), "PNG");
}

// Qt keeps a pixmap's pixels premultiplied, and premultiplying rounds: a half-transparent pixel
// may differ from the exactly rounded value by one unit in a colour. Everything else is exact.
testing::AssertionResult samePixels(const QImage& drawn, const QImage& shown) {
    if (drawn.size() != shown.size()) {
        return testing::AssertionFailure() << "drawn " << drawn.width() << "x" << drawn.height()
                                           << ", shown " << shown.width() << "x" << shown.height();
    }
    const QImage premultiplied = shown.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb straight = drawn.pixel(x, y);
            const QRgb got = premultiplied.pixel(x, y);
            const int alpha = qAlpha(straight);
            const int allowed = alpha == 0 || alpha == 255 ? 0 : 1;
            const auto premultiply = [alpha](int colour) {
                return static_cast<int>(std::lround(colour * alpha / 255.0));
            };
            if (qAlpha(got) != alpha ||
                std::abs(qRed(got) - premultiply(qRed(straight))) > allowed ||
                std::abs(qGreen(got) - premultiply(qGreen(straight))) > allowed ||
                std::abs(qBlue(got) - premultiply(qBlue(straight))) > allowed) {
                return testing::AssertionFailure()
                       << "pixel " << x << "," << y << ": drawn #" << std::hex << straight
                       << " (straight), shown #" << got << " (premultiplied)";
            }
        }
    }
    return testing::AssertionSuccess();
}

TEST(KdePreview, DolphinListsThePluginByName) {
    const QVector<KPluginMetaData> plugins = KIO::PreviewJob::availableThumbnailerPlugins();
    const auto ours = std::find_if(plugins.begin(), plugins.end(), [](const KPluginMetaData& data) {
        return data.pluginId() == pluginId;
    });
    ASSERT_NE(ours, plugins.end());
    EXPECT_EQ(ours->name(), "Kestrin book packages");
    EXPECT_EQ(ours->mimeTypes(), QStringList{"inode/directory"});
    EXPECT_TRUE(ours->value("CacheThumbnail", false));
}

struct Size {
    const char* name;
    int points;
    qreal devicePixelRatio;
};

void PrintTo(const Size& size, std::ostream* stream) { *stream << size.name; }

class KdeCover : public testing::TestWithParam<std::tuple<const char*, Size>> {};

TEST_P(KdeCover, IsTheProgramsOwnDrawing) {
    const auto& [book, size] = GetParam();
    const QString path = QDir(books()).filePath(book);
    const Preview preview = previewOf(path, size.points, size.devicePixelRatio);
    ASSERT_FALSE(preview.failed);
    ASSERT_TRUE(preview.image);
    EXPECT_EQ(preview.image->devicePixelRatio(), size.devicePixelRatio);
    EXPECT_TRUE(
        samePixels(drawnByTheProgram(path, size.points, size.devicePixelRatio), *preview.image));
}

INSTANTIATE_TEST_SUITE_P(, KdeCover,
                         testing::Combine(testing::Values("Lighthouse.kbook", "Draft.kbook"),
                                          testing::Values(Size{"128", 128, 1}, Size{"256", 256, 1},
                                                          Size{"128AtRatio2", 128, 2})),
                         [](const testing::TestParamInfo<KdeCover::ParamType>& info) {
                             const QString book =
                                 QString(std::get<0>(info.param)).section('.', 0, 0);
                             return book.toStdString() + std::get<1>(info.param).name;
                         });

TEST(KdePreview, APlainFolderFails) {
    const Preview preview = previewOf(QDir(books()).filePath("plain"), 128, 1);
    EXPECT_TRUE(preview.failed);
    EXPECT_FALSE(preview.image);
}

// Run by the script with a program that stops as soon as it starts: the plugin kills it a second
// after the program's own timeout, which a running program keeps itself.
TEST(KdePreviewStoppedProgram, HoldsTheJobNoLongerThanTheBound) {
    const Preview preview = previewOf(QDir(books()).filePath("Lighthouse.kbook"), 128, 1);
    EXPECT_TRUE(preview.failed);
    EXPECT_FALSE(preview.image);
    const std::chrono::seconds bound{KESTRIN_KDE_THUMBNAIL_TIMEOUT + 1};
    EXPECT_GE(preview.took, bound);
    EXPECT_LT(preview.took, bound + std::chrono::seconds{5});
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
