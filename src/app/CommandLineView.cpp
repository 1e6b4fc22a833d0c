// The values of the options that set the view: --time, --turn, --camera,
// --backdrop and --explain, each checked whole before it is stored.
#include "CommandLineTable.h"

#include "RunTime.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

// --time's largest value: eleven days of clock, far beyond any wave's use.
constexpr double MaxTime = 1e6;

}  // namespace

std::optional<long long> Digits(std::string_view Text) {
  if (Text.empty() || Text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  long long Value = 0;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  if (Error != std::errc() || End != Text.data() + Text.size()) return std::numeric_limits<long long>::max();
  return Value;
}

// A decimal number as C writes it ("2", "0.25", "1e6"); no sign, no
// infinity or NaN, nothing else in the value.
std::string ApplyTime(const std::string& Value, TCommandLine& Options) {
  double Seconds = 0;
  const bool Plain = Value.find_first_not_of("0123456789.eE+-") == std::string::npos && Value[0] != '-' &&
                     Value[0] != '+';
  const auto [End, Error] = std::from_chars(Value.data(), Value.data() + Value.size(), Seconds);
  if (!Plain || Error != std::errc() || End != Value.data() + Value.size() || !(Seconds >= 0 && Seconds <= MaxTime))
    return Quoted(Value) + " is no number of seconds from 0 to 1e6";
  Options.Viewer.TimeHeld = true;
  Options.Viewer.Time = Seconds;
  return {};
}

namespace {

// A number as the camera line prints it (C's decimal or exponent form,
// a sign allowed; no infinity or NaN), read as the float it names.
std::optional<float> FloatNumber(std::string_view Text) {
  if (Text.empty() || Text.find_first_not_of("0123456789.eE+-") != std::string_view::npos || Text[0] == '+')
    return std::nullopt;
  const char* const Last = Text.data() + Text.size();
  float Value = 0;
  const auto [End, Error] = std::from_chars(Text.data(), Last, Value);
  if (End != Last || (Error != std::errc() && Error != std::errc::result_out_of_range)) return std::nullopt;
  if (Error == std::errc::result_out_of_range) {
    // Beyond a float: too large is out of every range, too small is 0.
    double Wide = HUGE_VAL;
    std::from_chars(Text.data(), Last, Wide);
    return std::abs(Wide) >= 1 ? std::copysign(HUGE_VALF, float(Wide)) : std::copysign(0.0f, float(Wide));
  }
  return Value;
}

// Degrees of a heading or a turn, from one whole turn back to one on.
constexpr float MaxDegrees = 360;

}  // namespace

std::string ApplyTurn(const std::string& Value, TCommandLine& Options) {
  const std::optional<float> Degrees = FloatNumber(Value);
  if (!Degrees || *Degrees < -MaxDegrees || *Degrees > MaxDegrees)
    return Quoted(Value) + " is no number of degrees from -360 to 360";
  Options.Viewer.TurnChosen = true;
  Options.Viewer.Turn = *Degrees;
  return {};
}

// TURN,TILT,DISTANCE[,X,Y,Z[,LIFT]]: the numbers of the camera line, in
// its order, each within what the mouse and the wheel can reach.
std::string ApplyCamera(const std::string& Value, TCommandLine& Options) {
  std::vector<std::string> Fields;
  for (std::size_t From = 0;;) {
    const std::size_t Comma = Value.find(',', From);
    std::string Field = Value.substr(From, Comma == std::string::npos ? std::string::npos : Comma - From);
    const std::size_t First = Field.find_first_not_of(' '), Last = Field.find_last_not_of(' ');
    Fields.push_back(First == std::string::npos ? std::string() : Field.substr(First, Last - First + 1));
    if (Comma == std::string::npos) break;
    From = Comma + 1;
  }
  if (Fields.size() != 3 && Fields.size() != 6 && Fields.size() != 7)
    return Quoted(Value) + " is not TURN,TILT,DISTANCE or TURN,TILT,DISTANCE,X,Y,Z[,LIFT]";
  struct TField {
    const char* Name;
    float Low, High;
    const char* Range;
  };
  constexpr float Far = 1e6f;
  const TField Kinds[] = {{"turn", -MaxDegrees, MaxDegrees, "from -360 to 360"},
                          {"tilt", -80, 80, "from -80 to 80"},
                          {"distance", 5, 29, "from 5 to 29"},
                          {"x", -Far, Far, "from -1e6 to 1e6"},
                          {"y", -Far, Far, "from -1e6 to 1e6"},
                          {"z", -Far, Far, "from -1e6 to 1e6"},
                          {"lift", -Far, Far, "from -1e6 to 1e6"}};
  float Numbers[7] = {};
  for (std::size_t I = 0; I < Fields.size(); ++I) {
    const std::optional<float> Number = FloatNumber(Fields[I]);
    if (!Number) return std::string("the ") + Kinds[I].Name + " " + Quoted(Fields[I]) + " is no number";
    if (*Number < Kinds[I].Low || *Number > Kinds[I].High)
      return std::string("the ") + Kinds[I].Name + " " + Quoted(Fields[I]) + " is not " + Kinds[I].Range;
    Numbers[I] = *Number;
  }
  TCameraView& View = Options.Viewer.Camera;
  View.Turn = Numbers[0];
  View.Tilt = Numbers[1];
  View.Distance = Numbers[2];
  View.CentreGiven = Fields.size() > 3;
  if (View.CentreGiven) {
    View.X = Numbers[3];
    View.Y = Numbers[4];
    View.Z = Numbers[5];
    // The line names the lift only where it is not 0, the framed view's.
    View.Lift = Fields.size() > 6 ? Numbers[6] : 0;
  }
  Options.Viewer.CameraChosen = true;
  return {};
}

// #RRGGBB, #RGB, or one of a few names, as CSS gives them.
std::string ApplyBackdrop(const std::string& Value, TCommandLine& Options) {
  static constexpr struct {
    const char* Name;
    TColour Colour;
  } Names[] = {{"black", {0, 0, 0}},       {"white", {255, 255, 255}}, {"grey", {128, 128, 128}},
               {"gray", {128, 128, 128}},  {"red", {255, 0, 0}},       {"green", {0, 128, 0}},
               {"blue", {0, 0, 255}}};
  const std::string Upper = UpperCase(Value);
  for (const auto& Entry : Names)
    if (Upper == UpperCase(Entry.Name)) {
      Options.Viewer.Backdrop = Entry.Colour;
      Options.Viewer.BackdropChosen = true;
      return {};
    }
  const std::string_view Digits = std::string_view(Value).substr(1);
  if (Value[0] != '#' || (Digits.size() != 6 && Digits.size() != 3) ||
      Digits.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos)
    return Quoted(Value) + " is no colour: #RRGGBB, #RGB, or black, white, grey, red, green or blue";
  const auto Hex = [](char C) {
    return static_cast<int>(C <= '9' ? C - '0' : (C | 0x20) - 'a' + 10);
  };
  std::uint8_t Channels[3];
  for (std::size_t I = 0; I < 3; ++I) {
    // #RGB stands for #RRGGBB.
    const int High = Hex(Digits[Digits.size() == 3 ? I : 2 * I]);
    const int Low = Hex(Digits[Digits.size() == 3 ? I : 2 * I + 1]);
    Channels[I] = static_cast<std::uint8_t>(High * 16 + Low);
  }
  Options.Viewer.Backdrop = TColour{Channels[0], Channels[1], Channels[2]};
  Options.Viewer.BackdropChosen = true;
  return {};
}

std::string ApplyExplain(const std::string& Value, TCommandLine& Options) {
  const std::optional<long long> N = Digits(Value);
  if (!N || *N < 1 || *N > 6) return Quoted(Value) + " is no pass from 1 to 6";
  Options.Viewer.Explain = static_cast<int>(*N);
  return {};
}

// Sized by its rows: a row added cannot leave an empty one behind.
