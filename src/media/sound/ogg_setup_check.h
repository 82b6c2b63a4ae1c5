// A look at the codebooks of an Ogg Vorbis stream before libvorbis decodes
// it. libvorbis divides by a codebook's dimension while it decodes, and
// accepts a value codebook of dimension 0 (a stream whose residue uses one
// ends the program with SIGFPE inside ov_read); and when a codebook's code
// lengths do not make a complete prefix code it leaves that book's decoding
// tables zeroed, yet still seeks and decodes through them (SIGFPE again).
// Every logical stream's setup header in the file is checked.
#pragma once

#include <cstddef>
#include <cstdint>

struct qio_Stream;

// Reads the stream from its current position to the end and says what
// makes it unsafe to hand to libvorbisfile, or null when nothing does. Every
// link of a chained file must hold a Vorbis stream whose headers read well
// (libvorbisfile loses memory on a later link without one); a file with no
// Ogg pages at all passes (libvorbisfile refuses it itself). The stream is
// left at its end.
const char* OggStreamProblem(qio_Stream* stream);

// The check on one setup header packet (packet type 5).
bool OggSetupPacketIsSafe(const uint8_t* packet, size_t size);
