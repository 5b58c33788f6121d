/*
 * Builds the program's three file-type descriptions once and hands them out as pointers, and turns
 * any FileType into a Qt dialog filter string. _Initialize fills the three owned objects; the
 * accessors only return them, so they give nullptr until it has run. curveDialogType builds its
 * own value on each call and needs no initialisation.
 */
#include "core/FileTypes.h"

#include <memory>

namespace {

// Owned here for the program's life. Calling _Initialize again replaces them, which destroys the
// objects behind pointers handed out earlier.
std::unique_ptr<FileType> asciiType;
std::unique_ptr<FileType> jsonType;
std::unique_ptr<FileType> curvType;

// Uses Extensions whole: "curv" gives "*.curv".
QString pattern(const FileType &t)
{
    return QStringLiteral("*.") + t.Extensions;
}

} // namespace

namespace FileTypes {

void _Initialize()
{
    // The ascii and curv UTIs are built on the application identifier; json uses a public one
    // instead.
    const QString app = QLatin1String(ApplicationIdentifier);

    asciiType = std::make_unique<FileType>();
    asciiType->Name = QStringLiteral("Ascii");
    asciiType->Extensions = QStringLiteral("asc");
    asciiType->MimeType = QStringLiteral("text/plain");
    asciiType->Imported = true;
    asciiType->ConformsTo = QStringLiteral("public.data, public.content");
    asciiType->UTI = app + QStringLiteral(".asc");

    jsonType = std::make_unique<FileType>();
    jsonType->Name = QStringLiteral("JSON");
    jsonType->Extensions = QStringLiteral("json");
    jsonType->MimeType = QStringLiteral("application/json");
    jsonType->Imported = true;
    jsonType->ConformsTo = QStringLiteral("public.data, public.content");
    jsonType->UTI = QStringLiteral("public.json");

    curvType = std::make_unique<FileType>();
    curvType->Name = QStringLiteral("Flexigraph Files");
    curvType->Extensions = QStringLiteral("curv");
    curvType->MacType = QStringLiteral("CURV");
    curvType->MimeType = QStringLiteral("application/x-flexigraph");
    curvType->Imported = false;
    curvType->ConformsTo = app;
    curvType->UTI = app + QStringLiteral(".curv");
}

const FileType *ascii()
{
    return asciiType.get();
}

const FileType *json()
{
    return jsonType.get();
}

const FileType *curv()
{
    return curvType.get();
}

// Name holds the MIME name here, so filter() shows that text as the entry's label.
FileType curveDialogType()
{
    FileType t;
    t.Name = QStringLiteral("application/x-flexigraph");
    t.MacType = QStringLiteral("CURV");
    t.MacCreator = QStringLiteral("????");
    t.Extensions = QStringLiteral("curv");
    return t;
}

QString filter(const FileType &type)
{
    // Name "JSON" with extension "json" gives "JSON (*.json)".
    return QStringLiteral("%1 (%2)").arg(type.Name, pattern(type));
}

QString filter(const FileType &first, const FileType &second)
{
    // The names are joined by ";" and both patterns share one parenthesis, so the dialog offers
    // files of either type under one entry.
    return QStringLiteral("%1;%2 (%3 %4)")
        .arg(first.Name, second.Name, pattern(first), pattern(second));
}

} // namespace FileTypes
