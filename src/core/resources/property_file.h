// The "key = value" property syntax shared by configuration, key-binding and
// resource index files, with '#' comments.
#pragma once

struct qio_Stream;
struct qio_DirHandle;

using PropertyHandler = int (*)(const char* key, const char* value);

// Parses the writable text in place and calls the handler for each pair in
// file order; with a prefix each key is passed as prefix + key (cut to 254
// characters).
void ParseProperties(char* text, PropertyHandler handler, const char* prefix);
// Reads the whole stream into a buffer and parses it.
void ParsePropertyStream(qio_Stream* stream, PropertyHandler handler, const char* prefix);
// Opens the file in the directory and parses it; a missing file or a
// directory parses nothing.
void ParsePropertyFile(qio_DirHandle* dir, const char* fileName, PropertyHandler handler, const char* prefix);
