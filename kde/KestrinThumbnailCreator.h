// The covers of book packages for KDE's thumbnail worker (Dolphin's previews), drawn by the
// installed KestrinThumbnail, which reads the package in its sandbox.
#pragma once

#include <KIO/ThumbnailCreator>

class KestrinThumbnailCreator : public KIO::ThumbnailCreator {
    Q_OBJECT
  public:
    KestrinThumbnailCreator(QObject* parent, const QVariantList& arguments);

    KIO::ThumbnailResult create(const KIO::ThumbnailRequest& request) override;
};
