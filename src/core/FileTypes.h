#pragma once
// The program's three file types, defined once at start-up and handed to every open and save
// dialog that filters by type: `ascii` (the console ASCII export), `json` (JSON files: the JSON
// export and curve files in single-curve form) and `curv` (Flexigraph's own curve files).
//
// The fields keep the original platform's description of a type; on Linux the name and extension
// make the dialog filter and the MIME type names the file in the desktop integration.

#include <QString>
#include <QStringList>

struct FileType
{
    QString Name;       // display name; a dialog filter is made from it
    QString Extensions; // without the dot
    QString MacType;
    QString MacCreator;
    QString MimeType;
    bool Imported = false; // declared by another party (text, JSON), not by us
    QString ConformsTo;
    QString UTI;
};

namespace FileTypes {

// The application's reverse-DNS identifier, which the curve type conforms to.
inline constexpr const char *ApplicationIdentifier = "org.flexigraph.Flexigraph";

// Defines the three types; start-up calls it once. Before it, the accessors return nullptr.
void _Initialize();

const FileType *ascii();
const FileType *json();
const FileType *curv();

// The type the curve-file dialogs (Open Curve, Save Curve Into, Import Guide Curve) offer:
// curve files by their extension, under the MIME name. Needs no _Initialize.
FileType curveDialogType();

// Qt dialog filter text for one type ("Flexigraph Files (*.curv)"), or for two joined types that
// admit files of either ("JSON;Flexigraph Files (*.json *.curv)").
QString filter(const FileType &type);
QString filter(const FileType &first, const FileType &second);

} // namespace FileTypes
