/*
 * Loads the sample JPEG from Qt's resources; empty bytes when opening fails.
 */
#include "sample_photo.h"

#include <QFile>

QByteArray SamplePhotoJpeg()
{
    QFile resource(QStringLiteral(":/kvadrel/sample_photo.jpg"));
    if (!resource.open(QIODevice::ReadOnly))
        return {};
    return resource.readAll();
}
