// The tokens of a shader script, as Shader.h states them: words (quoted or
// not), braces, the end and a token too long, with the line each stands on;
// comments and white space between them are skipped.
#pragma once

#include "Shader.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>

namespace ShaderTokens {

enum class TTokenKind { Word, Open, Close, End, TooLong };

struct TToken {
  TTokenKind Kind = TTokenKind::End;
  std::string_view Text;
  int Line = 0;
};

bool IsSpace(unsigned char C) { return C <= 0x20; }

class TTokenizer {
public:
  explicit TTokenizer(std::string_view Text) : Text_(Text) {}

  TToken Next() {
    if (Peeked_) {
      TToken T = *Peeked_;
      Peeked_.reset();
      return T;
    }
    return Read();
  }
  const TToken& Peek() {
    if (!Peeked_) Peeked_ = Read();
    return *Peeked_;
  }
  // The line where the reading stands.
  int Line() const { return Line_; }

private:
  bool At(std::size_t I, char C) const { return I < Text_.size() && Text_[I] == C; }
  bool LineEnd(std::size_t I) const { return At(I, '\n') || At(I, '\r'); }

  // Counts the line end at Pos_ ("\r\n" once) and steps over one byte.
  void StepOverByte() {
    const char C = Text_[Pos_];
    if (C == '\n' || (C == '\r' && !At(Pos_ + 1, '\n'))) ++Line_;
    ++Pos_;
  }

  void SkipSpaceAndComments() {
    while (Pos_ < Text_.size()) {
      const unsigned char C = static_cast<unsigned char>(Text_[Pos_]);
      if (IsSpace(C)) {
        StepOverByte();
      } else if (C == '/' && At(Pos_ + 1, '/')) {
        while (Pos_ < Text_.size() && !LineEnd(Pos_)) ++Pos_;
      } else if (C == '/' && At(Pos_ + 1, '*')) {
        Pos_ += 2;
        while (Pos_ < Text_.size() && !(At(Pos_, '*') && At(Pos_ + 1, '/'))) StepOverByte();
        Pos_ = std::min(Pos_ + 2, Text_.size());
      } else {
        return;
      }
    }
  }

  TToken Read() {
    SkipSpaceAndComments();
    TToken T;
    T.Line = Line_;
    if (Pos_ >= Text_.size()) return T;
    const char C = Text_[Pos_];
    if (C == '{' || C == '}') {
      T.Kind = C == '{' ? TTokenKind::Open : TTokenKind::Close;
      T.Text = Text_.substr(Pos_++, 1);
      return T;
    }
    std::size_t From = Pos_, To = Pos_;
    if (C == '"') {
      From = To = Pos_ + 1;
      while (To < Text_.size() && Text_[To] != '"' && !LineEnd(To)) ++To;
      Pos_ = At(To, '"') ? To + 1 : To;
    } else {
      while (To < Text_.size()) {
        const char B = Text_[To];
        if (IsSpace(static_cast<unsigned char>(B)) || B == '{' || B == '}' ||
            (B == '/' && (At(To + 1, '/') || At(To + 1, '*'))))
          break;
        ++To;
      }
      Pos_ = To;
    }
    T.Kind = To - From > MaxTokenBytes ? TTokenKind::TooLong : TTokenKind::Word;
    T.Text = Text_.substr(From, To - From);
    return T;
  }

  std::string_view Text_;
  std::size_t Pos_ = 0;
  int Line_ = 1;
  std::optional<TToken> Peeked_;
};

}  // namespace ShaderTokens
