#pragma once
// Steps over the value tokens of members kept as text (see TJsonParser). Kept text is checked
// by the parse: every step ends at a byte the parse looked at, before the object's closing
// brace, so the steps need no bounds.

#include <bit>
#include <cstddef>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace json_kept {

// The first of the bytes a, b, c in [s, end), or `end` where none is there; a null `end` bounds
// nothing (the text holds one of them). Most tokens are short: sixteen bytes are looked at at
// once while they lie on one page, as a read within a page cannot fault whatever lies past the
// text (the last row's bytes may end the buffer, hence no address checks in sanitized builds);
// bytes past `end` are left out of the answer.
__attribute__((no_sanitize_address)) inline const char* FindFirstOf(const char* s, const char* end,
                                                                    char a, char b, char c) {
  // Every test of the bound is under `end`, so that a step without one, inlined, has none.
#if defined(__SSE2__)
  const __m128i ca = _mm_set1_epi8(a), cb = _mm_set1_epi8(b), cc = _mm_set1_epi8(c);
  for (;;) {
    for (; (reinterpret_cast<std::uintptr_t>(s) & 4095) <= 4096 - 16; s += 16) {
      const std::ptrdiff_t left = end ? end - s : 16;
      if (end && left <= 0) return end;
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
      const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, ca), _mm_cmpeq_epi8(v, cb)),
                                       _mm_cmpeq_epi8(v, cc));
      unsigned mask = unsigned(_mm_movemask_epi8(hit));
      if (end && left < 16) mask &= (1u << left) - 1;
      if (mask) return s + std::countr_zero(mask);
      if (end && left <= 16) return end;
    }
    // The page's last bytes one at a time: past them the text goes on.
    do {
      if (end && s == end) return end;
      if (*s == a || *s == b || *s == c) return s;
    } while ((reinterpret_cast<std::uintptr_t>(++s) & 4095) != 0);
  }
#else
  for (; !end || s != end; ++s)
    if (*s == a || *s == b || *s == c) return s;
  return end;
#endif
}

// The same where the text holds one of the bytes.
inline const char* FindFirstOf(const char* s, char a, char b, char c) {
  return FindFirstOf(s, nullptr, a, b, c);
}

// Past the text whose opening quote is at `s`: its closing quote is the first one after an
// even run of backslashes (the opening quote ends every run).
inline const char* PastText(const char* s) {
  for (;;) {
    const char* quote = FindFirstOf(s + 1, '"', '"', '"');
    const char* run = quote;
    while (run[-1] == '\\') --run;
    s = quote;
    if ((quote - run) % 2 == 0) return quote + 1;
  }
}

// One byte of an array or object: past a text whole, else a bracket counted. True past the
// bracket that closes the value.
inline bool StepNested(const char*& s, int& open) {
  const char c = *s;
  if (c == '"') {
    s = PastText(s);
    return false;
  }
  ++s;
  if (c == '[' || c == '{')
    ++open;
  else if (c == ']' || c == '}')
    return --open == 0;
  return false;
}

// Past the array or object that starts at `s`. It holds no bracket outside its texts but those
// of its own tokens: the quotes and brackets are found sixteen bytes at a time, as FindFirstOf
// finds its bytes.
__attribute__((no_sanitize_address)) inline const char* PastNested(const char* s) {
  int open = 0;
#if defined(__SSE2__)
  // A bracket with bit 5 set is a brace: "[" and "{" alike, "]" and "}" alike.
  const __m128i quote = _mm_set1_epi8('"'), opener = _mm_set1_epi8('{'),
                closer = _mm_set1_epi8('}'), fold = _mm_set1_epi8(0x20);
  for (;;) {
    if ((reinterpret_cast<std::uintptr_t>(s) & 4095) > 4096 - 16) {
      // The page's last bytes one at a time.
      if (StepNested(s, open)) return s;
      continue;
    }
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i folded = _mm_or_si128(v, fold);
    unsigned mask = unsigned(_mm_movemask_epi8(_mm_or_si128(
        _mm_cmpeq_epi8(v, quote),
        _mm_or_si128(_mm_cmpeq_epi8(folded, opener), _mm_cmpeq_epi8(folded, closer)))));
    const char* next = s + 16;
    for (; mask; mask &= mask - 1) {
      const char* const at = s + std::countr_zero(mask);
      if (*at == '"') {
        next = PastText(at);
        break;
      }
      if (*at == '[' || *at == '{')
        ++open;
      else if (--open == 0)
        return at + 1;
    }
    s = next;
  }
#else
  while (!StepNested(s, open)) {}
  return s;
#endif
}

// Past the value token that starts at `s`.
inline const char* PastValue(const char* s) {
  if (*s == '"') return PastText(s);
  if (*s == '[' || *s == '{') return PastNested(s);
  return FindFirstOf(s, ',', ']', '}');
}

}  // namespace json_kept
