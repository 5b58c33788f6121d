#pragma once
// The text of the preference file, in the INI form Qt's QSettings (IniFormat) reads and writes:
// the preference store reads and writes it itself, so that its file is only ever replaced whole
// (core/SafeWrite.h), which QSettings' own writing does not promise on the Qt we build with.
//
// Both directions keep to what QSettings does, so a file written by an earlier version of the
// program reads as it did, and one written here reads the same in QSettings: keys outside the
// [General] section are "Section/key"; a value is a text, a list of texts (items separated by
// commas) or, behind an "@", a byte array, an empty value, or any other value QDataStream writes.

#include <QByteArray>
#include <QByteArrayView>
#include <QVariantMap>

namespace IniText {

// The keys and values of an INI text, as QSettings reads them. Lines that are no key (other than
// comments and section headers) are passed over.
QVariantMap read(QByteArrayView text);

// The INI text of the keys and values, as QSettings writes a new file: the [General] section
// first, then the others by name, each with its keys in order; "\n" ends every line.
QByteArray write(const QVariantMap &values);

} // namespace IniText
