// A backtracking matcher for Lua patterns (character classes, sets,
// the quantifiers * + - ?, anchors, captures and position captures, back
// references, %b and %f), as the Lua manual defines them, counting its work.
#include "game/state/lua_patterns.h"

#include <cctype>
#include <cstddef>
#include <cstring>

extern "C" {
#include <lauxlib.h>
}

namespace {

// Size of the capture array, and so the most captures one pattern may have.
constexpr int kMaxCaptures = 32;
// Limit on nested calls of Match, which bounds the C stack a pattern can use: captures and
// quantifiers recurse, while plain items are handled in Match's own loop.
constexpr int kMaxDepth = 200;
// Both marks are negative, so a capture whose len is zero or more is closed and holds text.
constexpr ptrdiff_t kUnfinished = -1;
constexpr ptrdiff_t kPosition = -2;
constexpr const char* kSpecials = "^$*+?.([%-";

// One charge function serves every Lua state. When it is null, steps are still counted and limited
// but not charged.
PatternWorkCharge g_charge;

struct Capture {
    const char* init;
    ptrdiff_t len;
};

// State of one pattern call. Prepare sets the pointers and clears steps once, Restart resets level
// and depth before each start position, and capture entries mean something only below level. The
// text pointers refer to Lua's own strings, which must stay reachable from the stack or the
// upvalues while the matcher runs.
struct Matcher {
    const char* srcInit;
    const char* srcEnd;
    const char* patEnd;
    lua_State* L;
    int level;
    int depth;
    long steps;
    Capture capture[kMaxCaptures];
};

// The ctype functions need a value in the range of unsigned char, so a byte above 127 must not
// reach them as a negative number.
int U(char c) { return static_cast<unsigned char>(c); }

// Charges the work done so far and raises `message` (with one string
// argument, which may be null).
[[noreturn]] void Fail(Matcher* m, const char* message, const char* arg = nullptr)
{
    // The count is cleared first because g_charge may leave through a Lua error of its own.
    const long steps = m->steps;
    m->steps = 0;
    if (g_charge)
        g_charge(m->L, steps);
    // The message is a format with one %s, which takes the empty string when there is no argument;
    // a literal percent sign in it is therefore doubled.
    luaL_error(m->L, message, arg ? arg : "");
    // luaL_error does not return but is declared to give an int, so the loop keeps the noreturn
    // promise.
    for (;;) {
    }
}

void Step(Matcher* m)
{
    // Exactly PATTERN_STEP_BUDGET steps pass and the next one fails. The figure in the message is
    // a separate literal and must change with the constant.
    if (++m->steps > PATTERN_STEP_BUDGET)
        Fail(m, "pattern too complex: more than %s steps of matching", "4000000");
}

void Charge(Matcher* m)
{
    const long steps = m->steps;
    m->steps = 0;
    if (g_charge)
        g_charge(m->L, steps);
}

// An upper-case letter is the complement of its lower-case class, as %D of %d. Characters that
// name no class stand for themselves, so %. matches only a dot.
bool ClassMatches(int c, int cl)
{
    bool res;
    switch (std::tolower(cl)) {
    case 'a': res = std::isalpha(c); break;
    case 'c': res = std::iscntrl(c); break;
    case 'd': res = std::isdigit(c); break;
    case 'g': res = std::isgraph(c); break;
    case 'l': res = std::islower(c); break;
    case 'p': res = std::ispunct(c); break;
    case 's': res = std::isspace(c); break;
    case 'u': res = std::isupper(c); break;
    case 'w': res = std::isalnum(c); break;
    case 'x': res = std::isxdigit(c); break;
    case 'z': res = c == 0; break;
    default: return cl == c;
    }
    return std::isupper(cl) ? !res : res;
}

// A set "[...]": p at its '[', last at its closing ']'.
bool SetMatches(int c, const char* p, const char* last)
{
    // The answer for a member of the set: false after a leading ^, where being listed means no
    // match.
    bool wanted = true;
    if (p[1] == '^') {
        wanted = false;
        ++p;
    }
    while (++p < last) {
        if (*p == '%') {
            ++p;
            if (ClassMatches(c, U(*p)))
                return wanted;
        } else if (p[1] == '-' && p + 2 < last) {
            // A range needs an upper end before the closing bracket, so in [a-] the dash is an
            // ordinary member. After the move p[-2] is the lower end and *p the upper.
            p += 2;
            if (U(p[-2]) <= c && c <= U(*p))
                return wanted;
        } else if (U(*p) == c) {
            return wanted;
        }
    }
    return !wanted;
}

// The end of the single-character class starting at p.
const char* ClassEnd(Matcher* m, const char* p)
{
    // Looking at *p when p has reached patEnd is defined, because Lua ends its strings with a zero
    // byte, and that byte is neither a bracket nor a quantifier.
    switch (*p++) {
    case '%':
        if (p >= m->patEnd)
            Fail(m, "malformed pattern (ends with '%%')%s");
        return p + 1;
    case '[':
        if (*p == '^')
            ++p;
        do {  // the first character of a set is never its end
            if (p >= m->patEnd)
                Fail(m, "malformed pattern (missing ']')%s");
            // The character after a percent sign is skipped with it, so the first bracket in [%]]
            // does not close the set.
            if (*(p++) == '%' && p < m->patEnd)
                ++p;
        } while (*p != ']');
        return p + 1;
    default:
        return p;
    }
}

// Nothing matches at the end of the subject, not even a dot; this is what stops the loops in
// MaxExpand and MinExpand.
bool SingleMatches(Matcher* m, const char* s, const char* p, const char* ep)
{
    if (s >= m->srcEnd)
        return false;
    const int c = U(*s);
    switch (*p) {
    case '.': return true;
    case '%': return ClassMatches(c, U(p[1]));
    case '[': return SetMatches(c, p, ep - 1);
    default: return U(*p) == c;
    }
}

const char* Match(Matcher* m, const char* s, const char* p);

// Takes as many characters as possible, then gives them back one at a time until the rest of the
// pattern matches. For a*ab on "aaab", i reaches 3, the rest "ab" fails at offset 3 and matches at
// offset 2.
const char* MaxExpand(Matcher* m, const char* s, const char* p, const char* ep)
{
    ptrdiff_t i = 0;
    while (SingleMatches(m, s + i, p, ep)) {
        Step(m);
        ++i;
    }
    for (; i >= 0; --i) {
        if (const char* res = Match(m, s + i, ep + 1))
            return res;
    }
    return nullptr;
}

// Tries the rest of the pattern first and takes one more character only when that fails. For a-b
// on "aab" the rest "b" fails at offsets 0 and 1 and matches at 2.
const char* MinExpand(Matcher* m, const char* s, const char* p, const char* ep)
{
    for (;;) {
        if (const char* res = Match(m, s, ep + 1))
            return res;
        if (!SingleMatches(m, s, p, ep))
            return nullptr;
        Step(m);
        ++s;
    }
}

// Records the capture before matching the rest, which may refer to it. On success the entry stays
// for PushCapture; on failure the level drops so that the next attempt reuses the slot.
const char* StartCapture(Matcher* m, const char* s, const char* p, ptrdiff_t what)
{
    if (m->level >= kMaxCaptures)
        Fail(m, "too many captures%s");
    m->capture[m->level] = Capture{s, what};
    ++m->level;
    const char* res = Match(m, s, p);
    if (!res)
        --m->level;
    return res;
}

// Closes the innermost open capture, so in (a(b)) the first closing parenthesis ends capture 2.
// When the rest fails the entry is opened again, because an item inside it may retry with another
// length.
const char* EndCapture(Matcher* m, const char* s, const char* p)
{
    int open = -1;
    for (int i = m->level - 1; i >= 0; --i)
        if (m->capture[i].len == kUnfinished) {
            open = i;
            break;
        }
    if (open < 0)
        Fail(m, "invalid pattern capture%s");
    m->capture[open].len = s - m->capture[open].init;
    const char* res = Match(m, s, p);
    if (!res)
        m->capture[open].len = kUnfinished;
    return res;
}

// Turns the digit into an index from 0. %0 gives -1 and is refused, as is a capture still open,
// such as %1 inside the first parentheses.
int CheckCapture(Matcher* m, int c)
{
    const int l = c - '1';
    if (l < 0 || l >= m->level || m->capture[l].len == kUnfinished)
        Fail(m, "invalid capture index%s");
    return l;
}

const char* MatchBackReference(Matcher* m, const char* s, int c)
{
    const int l = CheckCapture(m, c);
    const ptrdiff_t len = m->capture[l].len;
    // A position capture has a negative length and so never matches here. The remaining length is
    // tested before memcmp reads the subject.
    if (len >= 0 && m->srcEnd - s >= len && std::memcmp(m->capture[l].init, s, static_cast<size_t>(len)) == 0)
        return s + len;
    return nullptr;
}

const char* MatchBalance(Matcher* m, const char* s, const char* p)
{
    if (p + 1 >= m->patEnd)
        Fail(m, "malformed pattern (missing arguments to '%%b')%s");
    if (s >= m->srcEnd || *s != *p)
        return nullptr;
    const char open = p[0], close = p[1];
    int depth = 1;
    // For %b() on "(a(b)c)d" the depth goes 1, 2, 1, 0 and the match ends at offset 7. The closing
    // character is tested first, so when both delimiters are the same the next one ends the match.
    while (++s < m->srcEnd) {
        Step(m);
        if (*s == close) {
            if (--depth == 0)
                return s + 1;
        } else if (*s == open) {
            ++depth;
        }
    }
    return nullptr;
}

// Returns the end of the match of p at s, or null. Items without a choice advance s and p in the
// loop; captures and quantifiers hand the whole remaining pattern to a nested call, so an end
// found there is final.
const char* Match(Matcher* m, const char* s, const char* p)
{
    // Branches leave the loop by break rather than return, so that the depth taken here is given
    // back at the bottom.
    if (m->depth-- == 0)
        Fail(m, "pattern too complex%s");
    for (;;) {
        Step(m);
        if (p == m->patEnd)
            break;
        if (*p == '(') {
            s = p[1] == ')' ? StartCapture(m, s, p + 2, kPosition) : StartCapture(m, s, p + 1, kUnfinished);
            break;
        }
        if (*p == ')') {
            s = EndCapture(m, s, p + 1);
            break;
        }
        // A dollar sign is an anchor only as the last character of the pattern; elsewhere it is
        // matched literally further down.
        if (*p == '$' && p + 1 == m->patEnd) {
            s = s == m->srcEnd ? s : nullptr;
            break;
        }
        if (*p == '%' && p[1] == 'b') {
            s = MatchBalance(m, s, p + 2);
            if (!s)
                break;
            // Skips the percent sign, the b and the two delimiters.
            p += 4;
            continue;
        }
        if (*p == '%' && p[1] == 'f') {
            p += 2;
            if (*p != '[')
                Fail(m, "missing '[' after '%%f' in pattern%s");
            const char* ep = ClassEnd(m, p);
            // Both ends of the subject count as a zero byte. On "a b", %f[%w] holds at offsets 0
            // and 2. Since srcInit is the start of the whole subject, a search that begins later
            // still sees the character before it.
            const int prev = s == m->srcInit ? 0 : U(s[-1]);
            const int here = s < m->srcEnd ? U(*s) : 0;
            if (!SetMatches(prev, p, ep - 1) && SetMatches(here, p, ep - 1)) {
                p = ep;
                continue;
            }
            s = nullptr;
            break;
        }
        if (*p == '%' && std::isdigit(U(p[1]))) {
            s = MatchBackReference(m, s, U(p[1]));
            if (!s)
                break;
            p += 2;
            continue;
        }
        const char* ep = ClassEnd(m, p);
        if (!SingleMatches(m, s, p, ep)) {
            if (*ep == '*' || *ep == '?' || *ep == '-') {  // may match nothing
                p = ep + 1;
                continue;
            }
            s = nullptr;
            break;
        }
        if (*ep == '?') {
            // Tries with the optional character first; if the rest then fails, the loop goes on
            // without it from the same s.
            if (const char* res = Match(m, s + 1, ep + 1)) {
                s = res;
                break;
            }
            p = ep + 1;
            continue;
        }
        if (*ep == '+') {
            // The first repetition has just been matched, so the expansion starts one character on
            // and may add none.
            s = MaxExpand(m, s + 1, p, ep);
            break;
        }
        if (*ep == '*') {
            s = MaxExpand(m, s, p, ep);
            break;
        }
        if (*ep == '-') {
            s = MinExpand(m, s, p, ep);
            break;
        }
        ++s;
        p = ep;
    }
    ++m->depth;
    return s;
}

void Prepare(Matcher* m, lua_State* L, const char* s, size_t ls, const char* p, size_t lp)
{
    m->L = L;
    m->srcInit = s;
    m->srcEnd = s + ls;
    m->patEnd = p + lp;
    m->steps = 0;
}

void Restart(Matcher* m)
{
    m->level = 0;
    m->depth = kMaxDepth;
}

// Index 0 of a pattern without captures is the whole match, which makes %1 and table replacements
// work without parentheses. A capture never closed, as in "(a", can match and is reported only
// here.
void PushCapture(Matcher* m, int i, const char* s, const char* e)
{
    if (i >= m->level) {
        if (i != 0)
            Fail(m, "invalid capture index%s");
        lua_pushlstring(m->L, s, static_cast<size_t>(e - s));
        return;
    }
    const ptrdiff_t len = m->capture[i].len;
    if (len == kUnfinished)
        Fail(m, "unfinished capture%s");
    if (len == kPosition)
        lua_pushinteger(m->L, m->capture[i].init - m->srcInit + 1);
    else
        lua_pushlstring(m->L, m->capture[i].init, static_cast<size_t>(len));
}

// Pushes the captures (or the whole match when there are none and s is
// given); returns how many.
int PushCaptures(Matcher* m, const char* s, const char* e)
{
    // Find passes null for s, since it has already pushed the two positions and wants captures
    // only.
    const int n = (m->level == 0 && s) ? 1 : m->level;
    luaL_checkstack(m->L, n, "too many captures");
    for (int i = 0; i < n; ++i)
        PushCapture(m, i, s, e);
    return n;
}

// Negative positions count from the end: with length 5, -3 gives 3 and -9 gives 0, which
// FindOrMatch raises to 1.
size_t StartIndex(lua_Integer pos, size_t len)
{
    if (pos >= 0)
        return static_cast<size_t>(pos);
    if (static_cast<size_t>(-pos) > len)
        return 0;
    return len - static_cast<size_t>(-pos) + 1;
}

bool HasSpecials(const char* p, size_t lp)
{
    for (size_t i = 0; i < lp; ++i)
        if (!p[i] || std::strchr(kSpecials, p[i]))
            return true;
    return false;
}

const char* FindPlain(const char* s, size_t ls, const char* p, size_t lp)
{
    if (lp == 0)
        return s;
    if (lp > ls)
        return nullptr;
    for (size_t i = 0; i + lp <= ls; ++i)
        if (s[i] == p[0] && std::memcmp(s + i, p, lp) == 0)
            return s + i;
    return nullptr;
}

int FindOrMatch(lua_State* L, bool find)
{
    size_t ls, lp;
    const char* s = luaL_checklstring(L, 1, &ls);
    const char* p = luaL_checklstring(L, 2, &lp);
    size_t init = StartIndex(luaL_optinteger(L, 3, 1), ls);
    if (init < 1)
        init = 1;
    // A start one past the end is allowed, as an empty match can lie there: with length 3, 4 is
    // searched and 5 gives nil.
    if (init > ls + 1) {
        lua_pushnil(L);
        return 1;
    }
    if (find && (lua_toboolean(L, 4) || !HasSpecials(p, lp))) {
        if (const char* at = FindPlain(s + init - 1, ls - init + 1, p, lp)) {
            lua_pushinteger(L, at - s + 1);
            // The end is inclusive, so an empty pattern found at position 1 gives 1 and 0.
            lua_pushinteger(L, static_cast<lua_Integer>(at - s + lp));
            return 2;
        }
        lua_pushnil(L);
        return 1;
    }
    Matcher m;
    const bool anchor = *p == '^';
    if (anchor) {
        ++p;
        --lp;
    }
    Prepare(&m, L, s, ls, p, lp);
    const char* s1 = s + init - 1;
    // The end of the subject is tried as a start too, and an anchored pattern is tried once.
    do {
        Restart(&m);
        if (const char* e = Match(&m, s1, p)) {
            Charge(&m);
            if (find) {
                lua_pushinteger(L, s1 - s + 1);
                lua_pushinteger(L, e - s);
                return PushCaptures(&m, nullptr, nullptr) + 2;
            }
            return PushCaptures(&m, s1, e);
        }
    } while (s1++ < m.srcEnd && !anchor);
    Charge(&m);
    lua_pushnil(L);
    return 1;
}

int Find(lua_State* L) { return FindOrMatch(L, true); }
int MatchFn(lua_State* L) { return FindOrMatch(L, false); }

int GmatchStep(lua_State* L)
{
    size_t ls, lp;
    const char* s = lua_tolstring(L, lua_upvalueindex(1), &ls);
    const char* p = lua_tolstring(L, lua_upvalueindex(2), &lp);
    Matcher m;
    Prepare(&m, L, s, ls, p, lp);
    // The third upvalue is the byte offset to go on from; after an empty match at the end it lies
    // past srcEnd and the loop does not run. The pattern is used as it stands, so a leading ^ is
    // an ordinary character here.
    for (const char* src = s + lua_tointeger(L, lua_upvalueindex(3)); src <= m.srcEnd; ++src) {
        Restart(&m);
        if (const char* e = Match(&m, src, p)) {
            lua_Integer next = e - s;
            if (e == src)
                ++next;  // an empty match moves on by one
            lua_pushinteger(L, next);
            lua_replace(L, lua_upvalueindex(3));
            Charge(&m);
            return PushCaptures(&m, src, e);
        }
    }
    Charge(&m);
    return 0;
}

int Gmatch(lua_State* L)
{
    luaL_checkstring(L, 1);
    luaL_checkstring(L, 2);
    // Drops extra arguments so that the subject, the pattern and the 0 become the three upvalues
    // in the order GmatchStep reads them.
    lua_settop(L, 2);
    lua_pushinteger(L, 0);
    lua_pushcclosure(L, GmatchStep, 3);
    return 1;
}

void AddReplacementString(Matcher* m, luaL_Buffer* b, const char* s, const char* e)
{
    size_t l;
    const char* news = lua_tolstring(m->L, 3, &l);
    for (size_t i = 0; i < l; ++i) {
        if (news[i] != '%') {
            luaL_addchar(b, news[i]);
            continue;
        }
        ++i;
        if (i >= l || !std::isdigit(U(news[i]))) {
            if (i >= l || news[i] != '%')
                Fail(m, "invalid use of '%%' in replacement string%s");
            luaL_addchar(b, news[i]);
        } else if (news[i] == '0') {
            luaL_addlstring(b, s, static_cast<size_t>(e - s));
        } else {
            PushCapture(m, news[i] - '1', s, e);
            // Gives text also for a position capture, which is an integer. Removing the original
            // leaves one value on top, as luaL_addvalue needs.
            luaL_tolstring(m->L, -1, nullptr);
            lua_remove(m->L, -2);
            luaL_addvalue(b);
        }
    }
}

void AddReplacement(Matcher* m, luaL_Buffer* b, const char* s, const char* e, int kind)
{
    lua_State* L = m->L;
    if (kind == LUA_TFUNCTION) {
        lua_pushvalue(L, 3);
        const int n = PushCaptures(m, s, e);
        lua_call(L, n, 1);
    } else if (kind == LUA_TTABLE) {
        PushCapture(m, 0, s, e);
        lua_gettable(L, 3);
    } else {
        AddReplacementString(m, b, s, e);
        return;
    }
    // Nil or false from the function or table keeps the matched text.
    if (!lua_toboolean(L, -1)) {
        lua_pop(L, 1);
        lua_pushlstring(L, s, static_cast<size_t>(e - s));
    } else if (!lua_isstring(L, -1)) {
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    }
    luaL_addvalue(b);
}

int Gsub(lua_State* L)
{
    size_t srcl, lp;
    const char* src = luaL_checklstring(L, 1, &srcl);
    const char* p = luaL_checklstring(L, 2, &lp);
    const int kind = lua_type(L, 3);
    // By default there can be one match per position, the end included: an empty pattern on "abc"
    // matches 4 times.
    const lua_Integer maxN = luaL_optinteger(L, 4, static_cast<lua_Integer>(srcl) + 1);
    luaL_argcheck(L, kind == LUA_TNUMBER || kind == LUA_TSTRING || kind == LUA_TFUNCTION || kind == LUA_TTABLE, 3,
                  "string/function/table expected");
    const bool anchor = *p == '^';
    if (anchor) {
        ++p;
        --lp;
    }
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    Matcher m;
    Prepare(&m, L, src, srcl, p, lp);
    lua_Integer n = 0;
    while (n < maxN) {
        Restart(&m);
        const char* e = Match(&m, src, p);
        if (e) {
            ++n;
            Charge(&m);  // the replacement may run script code
            AddReplacement(&m, &b, src, e, kind);
        }
        // After an empty match or none, one character is copied unchanged, so each round moves on
        // or ends the loop.
        if (e && e > src)
            src = e;
        else if (src < m.srcEnd)
            luaL_addchar(&b, *src++);
        else
            break;
        if (anchor)
            break;
    }
    Charge(&m);
    // Copies what follows the last match, or what the limit or the anchor left unsearched.
    luaL_addlstring(&b, src, static_cast<size_t>(m.srcEnd - src));
    luaL_pushresult(&b);
    lua_pushinteger(L, n);
    return 2;
}

}  // namespace

// The table stays on top of the stack and keeps its other functions.
void luaVrn_installBudgetedPatterns(lua_State* L, PatternWorkCharge charge)
{
    g_charge = charge;
    const luaL_Reg functions[] = {
        {"find", Find}, {"match", MatchFn}, {"gmatch", Gmatch}, {"gsub", Gsub}, {nullptr, nullptr},
    };
    luaL_setfuncs(L, functions, 0);
}
