#include "core/resources/lzh.h"

#include <cstring>

#include "core/runtime/memory.h"

namespace {

constexpr int N = 4096;                       // ring window
constexpr int F = 16;                         // lookahead
constexpr int THRESHOLD = 2;                  // shorter matches are literals
constexpr int N_CHAR = 256 - THRESHOLD + F;   // 270 symbols
constexpr int T = 2 * N_CHAR - 1;             // 539 tree nodes
constexpr int R = T - 1;                      // root
constexpr unsigned MAX_FREQ = 0x8000;
constexpr int NIL = N;

// The fixed code of a match position's upper 6 bits: lengths 3 to 8 and
// their codes left-aligned in a byte.
struct PositionCodes {
    uint8_t len[64];
    uint8_t code[64];
    uint8_t dCode[256];   // upper 6 bits by the first 8 bits read
    uint8_t dLen[256];    // code length by the first 8 bits read
};

constexpr PositionCodes MakePositionCodes()
{
    PositionCodes pc{};
    const int counts[6] = {1, 3, 8, 12, 24, 16};  // codes of 3, 4, ... 8 bits
    int sym = 0;
    unsigned next = 0;
    for (int l = 0; l < 6; ++l) {
        int bits = 3 + l;
        for (int k = 0; k < counts[l]; ++k, ++sym) {
            pc.len[sym] = static_cast<uint8_t>(bits);
            pc.code[sym] = static_cast<uint8_t>(next);
            unsigned span = 1u << (8 - bits);
            for (unsigned i = next; i < next + span; ++i) {
                pc.dCode[i] = static_cast<uint8_t>(sym);
                pc.dLen[i] = static_cast<uint8_t>(bits);
            }
            next += span;
        }
    }
    return pc;
}

constexpr PositionCodes kPos = MakePositionCodes();

struct MemorySource {
    uint8_t* base;
    size_t size;
    size_t pos;
    bool overflow;
};

int MemGet(void* s)
{
    auto* m = static_cast<MemorySource*>(s);
    return m->pos < m->size ? m->base[m->pos++] : -1;
}

int MemPut(int c, void* s)
{
    auto* m = static_cast<MemorySource*>(s);
    if (m->pos >= m->size) {
        m->overflow = true;
        return -1;
    }
    m->base[m->pos++] = static_cast<uint8_t>(c);
    return c;
}

bool MemHeader(void* s, uint32_t length, uint32_t)
{
    auto* m = static_cast<MemorySource*>(s);
    if (m->size < 4)
        return false;
    for (int i = 0; i < 4; ++i)
        m->base[i] = static_cast<uint8_t>(length >> (8 * i));
    m->pos = 4;
    return true;
}

const LzhIo kMemoryIo = {MemGet, MemPut, MemHeader};

}  // namespace

struct LzhStream {
    // Window: the ring and a mirror of its first F - 1 bytes.
    uint8_t text[N + F - 1];
    uint16_t r;
    uint16_t matchSource;
    uint16_t matchLeft;

    // Adaptive Huffman tree.
    uint16_t freq[T + 1];
    uint16_t prnt[T + N_CHAR];
    uint16_t son[T];

    // Bit registers.
    uint32_t bitBuf;
    int bitCount;

    const LzhIo* io;
    void* source;
    MemorySource memory;
    bool failed;

    uint32_t bytesDone;
    uint32_t length;
    int mode;

    // Bytes accepted by a writing stream, coded at close.
    uint8_t* pending;
    size_t pendingSize;
    size_t pendingCap;
};

namespace {

void StartHuff(LzhStream* s)
{
    for (int i = 0; i < N_CHAR; ++i) {
        s->freq[i] = 1;
        s->son[i] = static_cast<uint16_t>(i + T);
        s->prnt[i + T] = static_cast<uint16_t>(i);
    }
    int i = 0;
    for (int j = N_CHAR; j <= R; ++j, i += 2) {
        s->freq[j] = static_cast<uint16_t>(s->freq[i] + s->freq[i + 1]);
        s->son[j] = static_cast<uint16_t>(i);
        s->prnt[i] = s->prnt[i + 1] = static_cast<uint16_t>(j);
    }
    s->freq[T] = 0xFFFF;
    s->prnt[R] = 0;
}

// Rebuilds the tree from the leaves with halved frequencies.
void Reconstruct(LzhStream* s)
{
    int j = 0;
    for (int i = 0; i < T; ++i) {
        if (s->son[i] >= T) {
            s->freq[j] = static_cast<uint16_t>((s->freq[i] + 1) / 2);
            s->son[j] = s->son[i];
            ++j;
        }
    }
    for (int i = 0, k, jj = N_CHAR; jj < T; i += 2, ++jj) {
        unsigned f = s->freq[jj] = static_cast<uint16_t>(s->freq[i] + s->freq[i + 1]);
        for (k = jj - 1; f < s->freq[k]; --k) {
        }
        ++k;
        size_t moved = static_cast<size_t>(jj - k);
        std::memmove(&s->freq[k + 1], &s->freq[k], moved * sizeof s->freq[0]);
        s->freq[k] = static_cast<uint16_t>(f);
        std::memmove(&s->son[k + 1], &s->son[k], moved * sizeof s->son[0]);
        s->son[k] = static_cast<uint16_t>(i);
    }
    for (int i = 0; i < T; ++i) {
        int k = s->son[i];
        if (k >= T)
            s->prnt[k] = static_cast<uint16_t>(i);
        else
            s->prnt[k] = s->prnt[k + 1] = static_cast<uint16_t>(i);
    }
}

// Counts one more occurrence of symbol c, keeping the sibling property.
void Update(LzhStream* s, int c)
{
    if (s->freq[R] == MAX_FREQ)
        Reconstruct(s);
    c = s->prnt[c + T];
    do {
        unsigned k = ++s->freq[c];
        int l = c + 1;
        if (k > s->freq[l]) {
            while (k > s->freq[++l]) {
            }
            --l;
            s->freq[c] = s->freq[l];
            s->freq[l] = static_cast<uint16_t>(k);
            int i = s->son[c];
            s->prnt[i] = static_cast<uint16_t>(l);
            if (i < T)
                s->prnt[i + 1] = static_cast<uint16_t>(l);
            int j = s->son[l];
            s->son[l] = static_cast<uint16_t>(i);
            s->prnt[j] = static_cast<uint16_t>(c);
            if (j < T)
                s->prnt[j + 1] = static_cast<uint16_t>(c);
            s->son[c] = static_cast<uint16_t>(j);
            c = l;
        }
        c = s->prnt[c];
    } while (c != 0);
}

// Bit input: most significant bit first; past the end the source gives 0s.
void FillBits(LzhStream* s)
{
    while (s->bitCount <= 24) {
        int b = s->io->getByte(s->source);
        if (b < 0)
            b = 0;
        s->bitBuf |= static_cast<uint32_t>(b) << (24 - s->bitCount);
        s->bitCount += 8;
    }
}

unsigned GetBits(LzhStream* s, int n)
{
    if (s->bitCount < n)
        FillBits(s);
    unsigned v = s->bitBuf >> (32 - n);
    s->bitBuf <<= n;
    s->bitCount -= n;
    return v;
}

int DecodeChar(LzhStream* s)
{
    unsigned c = s->son[R];
    while (c < T) {
        c += GetBits(s, 1);
        c = s->son[c];
    }
    c -= T;
    Update(s, static_cast<int>(c));
    return static_cast<int>(c);
}

unsigned DecodePosition(LzhStream* s)
{
    unsigned i = GetBits(s, 8);
    unsigned upper = static_cast<unsigned>(kPos.dCode[i]) << 6;
    int extra = kPos.dLen[i] - 2;
    i = (i << extra) | GetBits(s, extra);
    return upper | (i & 0x3F);
}

// Bit output.
void PutBits(LzhStream* s, int n, uint32_t bits)
{
    for (int i = n - 1; i >= 0; --i) {
        s->bitBuf = (s->bitBuf << 1) | ((bits >> i) & 1);
        if (++s->bitCount == 8) {
            if (s->io->putByte(static_cast<int>(s->bitBuf & 0xFF), s->source) < 0)
                s->failed = true;
            ++s->bytesDone;
            s->bitBuf = 0;
            s->bitCount = 0;
        }
    }
}

void EncodeChar(LzhStream* s, int c)
{
    // The bits from the leaf's node up to the root's child, sent root first.
    uint8_t path[T];
    int len = 0;
    int k = s->prnt[c + T];
    do {
        path[len++] = static_cast<uint8_t>(k & 1);
        k = s->prnt[k];
    } while (k != R && len < T);
    for (int i = len - 1; i >= 0; --i)
        PutBits(s, 1, path[i]);
    Update(s, c);
}

void EncodePosition(LzhStream* s, unsigned d)
{
    unsigned upper = d >> 6;
    PutBits(s, kPos.len[upper], kPos.code[upper] >> (8 - kPos.len[upper]));
    PutBits(s, 6, d & 0x3F);
}

LzhStream* NewStream(const LzhIo* io, void* source, int mode)
{
    auto* s = static_cast<LzhStream*>(HCalloc(sizeof(LzhStream)));
    s->io = io;
    s->source = source;
    s->mode = mode;
    std::memset(s->text, ' ', N - F);
    s->r = N - F;
    StartHuff(s);
    return s;
}

}  // namespace

LzhStream* LzhStream_openIo(const LzhIo* io, void* source, int mode)
{
    uint32_t length = 0;
    if (mode == LZH_WRITE) {
        for (int i = 0; i < 4; ++i) {
            if (io->putByte(0, source) < 0)
                return nullptr;
        }
    } else {
        for (int i = 0; i < 4; ++i) {
            int b = io->getByte(source);
            if (b < 0)
                return nullptr;
            length |= static_cast<uint32_t>(b) << (8 * i);
        }
        if (length == 0xFFFFFFFF)
            return nullptr;
    }
    LzhStream* s = NewStream(io, source, mode);
    s->length = mode == LZH_WRITE ? 0 : length;
    return s;
}

LzhStream* LzhStream_openMemory(void* buffer, size_t size, int mode)
{
    MemorySource probe{static_cast<uint8_t*>(buffer), size, 0, false};
    LzhStream* s = LzhStream_openIo(&kMemoryIo, &probe, mode);
    if (!s)
        return nullptr;
    s->memory = probe;
    s->source = &s->memory;
    return s;
}

size_t LzhStream_read(void* buffer, size_t size, size_t count, LzhStream* s)
{
    if (!s || s->mode == LZH_WRITE || size == 0)
        return 0;
    uint32_t want = static_cast<uint16_t>(size * count);
    uint32_t remaining = s->length - s->bytesDone;
    if (want > remaining)
        want = static_cast<uint32_t>(remaining / size * size);
    if (want == 0)
        return 0;

    auto* out = static_cast<uint8_t*>(buffer);
    uint32_t done = 0;
    while (done < want) {
        if (s->matchLeft == 0) {
            int c = DecodeChar(s);
            if (c < 256) {
                out[done++] = static_cast<uint8_t>(c);
                s->text[s->r] = static_cast<uint8_t>(c);
                s->r = (s->r + 1) & (N - 1);
                continue;
            }
            unsigned d = DecodePosition(s);
            s->matchSource = static_cast<uint16_t>((s->r - d - 1) & (N - 1));
            s->matchLeft = static_cast<uint16_t>(c - 255 + THRESHOLD);
        }
        // Copy the match in runs that stay inside the ring.
        while (s->matchLeft > 0 && done < want) {
            uint32_t run = s->matchLeft;
            run = run < want - done ? run : want - done;
            run = run < static_cast<uint32_t>(N - s->matchSource) ? run : N - s->matchSource;
            run = run < static_cast<uint32_t>(N - s->r) ? run : N - s->r;
            for (uint32_t k = 0; k < run; ++k) {
                uint8_t b = s->text[s->matchSource + k];
                out[done + k] = b;
                s->text[s->r + k] = b;
            }
            done += run;
            s->matchLeft = static_cast<uint16_t>(s->matchLeft - run);
            s->matchSource = static_cast<uint16_t>((s->matchSource + run) & (N - 1));
            s->r = static_cast<uint16_t>((s->r + run) & (N - 1));
        }
    }
    s->bytesDone += done;
    return done / size;
}

size_t LzhStream_write(const void* buffer, size_t size, size_t count, LzhStream* s)
{
    if (!s || s->mode != LZH_WRITE)
        return 0;
    size_t n = static_cast<uint16_t>(size * count);
    if (n == 0)
        return 0;
    if (s->pendingSize + n > s->pendingCap) {
        size_t cap = s->pendingCap ? s->pendingCap : 4096;
        while (cap < s->pendingSize + n)
            cap *= 2;
        s->pending = static_cast<uint8_t*>(HRealloc(s->pending, cap));
        s->pendingCap = cap;
    }
    std::memcpy(s->pending + s->pendingSize, buffer, n);
    s->pendingSize += n;
    s->length += static_cast<uint32_t>(n);
    return count;
}

void LzhStream_length(const LzhStream* s, uint32_t* length) { *length = s ? s->length : 0; }

namespace {

// The match finder: binary search trees over window positions, one per
// first byte.
struct MatchTree {
    uint16_t lson[N + 1];
    uint16_t rson[N + 257];
    uint16_t dad[N + 1];
    int matchPosition;
    int matchLength;
};

void InitTree(MatchTree* t)
{
    for (int i = N + 1; i <= N + 256; ++i)
        t->rson[i] = NIL;
    for (int i = 0; i < N; ++i)
        t->dad[i] = NIL;
}

void InsertNode(MatchTree* t, const uint8_t* text, int r)
{
    int cmp = 1;
    const uint8_t* key = &text[r];
    int p = N + 1 + key[0];
    t->rson[r] = t->lson[r] = NIL;
    t->matchLength = 0;
    for (;;) {
        if (cmp >= 0) {
            if (t->rson[p] != NIL) {
                p = t->rson[p];
            } else {
                t->rson[p] = static_cast<uint16_t>(r);
                t->dad[r] = static_cast<uint16_t>(p);
                return;
            }
        } else {
            if (t->lson[p] != NIL) {
                p = t->lson[p];
            } else {
                t->lson[p] = static_cast<uint16_t>(r);
                t->dad[r] = static_cast<uint16_t>(p);
                return;
            }
        }
        int i = 1;
        for (; i < F; ++i) {
            cmp = key[i] - text[p + i];
            if (cmp != 0)
                break;
        }
        if (i > THRESHOLD) {
            int distance = ((r - p) & (N - 1)) - 1;
            if (i > t->matchLength) {
                t->matchPosition = distance;
                t->matchLength = i;
                if (i >= F)
                    break;
            } else if (i == t->matchLength && distance < t->matchPosition) {
                t->matchPosition = distance;
            }
        }
    }
    // A full-length match: r takes p's place in the tree.
    t->dad[r] = t->dad[p];
    t->lson[r] = t->lson[p];
    t->rson[r] = t->rson[p];
    t->dad[t->lson[p]] = static_cast<uint16_t>(r);
    t->dad[t->rson[p]] = static_cast<uint16_t>(r);
    if (t->rson[t->dad[p]] == p)
        t->rson[t->dad[p]] = static_cast<uint16_t>(r);
    else
        t->lson[t->dad[p]] = static_cast<uint16_t>(r);
    t->dad[p] = NIL;
}

void DeleteNode(MatchTree* t, int p)
{
    if (t->dad[p] == NIL)
        return;
    int q;
    if (t->rson[p] == NIL) {
        q = t->lson[p];
    } else if (t->lson[p] == NIL) {
        q = t->rson[p];
    } else {
        q = t->lson[p];
        if (t->rson[q] != NIL) {
            do {
                q = t->rson[q];
            } while (t->rson[q] != NIL);
            t->rson[t->dad[q]] = t->lson[q];
            t->dad[t->lson[q]] = t->dad[q];
            t->lson[q] = t->lson[p];
            t->dad[t->lson[p]] = static_cast<uint16_t>(q);
        }
        t->rson[q] = t->rson[p];
        t->dad[t->rson[p]] = static_cast<uint16_t>(q);
    }
    t->dad[q] = t->dad[p];
    if (t->rson[t->dad[p]] == p)
        t->rson[t->dad[p]] = static_cast<uint16_t>(q);
    else
        t->lson[t->dad[p]] = static_cast<uint16_t>(q);
    t->dad[p] = NIL;
}

// Codes every accepted byte.
void Encode(LzhStream* s)
{
    auto* t = static_cast<MatchTree*>(HMalloc(sizeof(MatchTree)));
    InitTree(t);
    const uint8_t* in = s->pending;
    size_t inSize = s->pendingSize;
    size_t inPos = 0;
    uint8_t* text = s->text;
    int sPos = 0;
    int r = N - F;
    int len = 0;
    for (; len < F && inPos < inSize; ++len)
        text[r + len] = in[inPos++];
    for (int i = 1; i <= F; ++i)
        InsertNode(t, text, r - i);
    InsertNode(t, text, r);
    do {
        if (t->matchLength > len)
            t->matchLength = len;
        if (t->matchLength <= THRESHOLD) {
            t->matchLength = 1;
            EncodeChar(s, text[r]);
        } else {
            EncodeChar(s, 255 - THRESHOLD + t->matchLength);
            EncodePosition(s, static_cast<unsigned>(t->matchPosition));
        }
        int lastMatchLength = t->matchLength;
        int i = 0;
        for (; i < lastMatchLength && inPos < inSize; ++i) {
            uint8_t c = in[inPos++];
            DeleteNode(t, sPos);
            text[sPos] = c;
            if (sPos < F - 1)
                text[sPos + N] = c;
            sPos = (sPos + 1) & (N - 1);
            r = (r + 1) & (N - 1);
            InsertNode(t, text, r);
        }
        while (i++ < lastMatchLength) {
            DeleteNode(t, sPos);
            sPos = (sPos + 1) & (N - 1);
            r = (r + 1) & (N - 1);
            if (--len)
                InsertNode(t, text, r);
        }
    } while (len > 0);
    if (s->bitCount > 0)
        PutBits(s, 8 - s->bitCount, 0);
    HFree(t);
}

}  // namespace

uint32_t LzhStream_close(LzhStream* s)
{
    if (!s)
        return 0;
    uint32_t result = s->bytesDone;
    if (s->mode == LZH_WRITE && s->pendingSize > 0) {
        Encode(s);
        if (!s->io->putHeader(s->source, s->length, s->bytesDone))
            s->failed = true;
        result = s->failed ? 0 : s->bytesDone + 4;
    }
    HFree(s->pending);
    HFree(s);
    return result;
}
