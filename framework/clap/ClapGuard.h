#pragma once
#include <type_traits>

namespace iplug
{
// Exceptions must not cross into the host. Every function the host calls through a
// table is entered as ClapGuard<Fn>::Call: a call that throws answers with the zero
// of its result (false, null, CLAP_PROCESS_ERROR), and a void call simply returns.
template <auto Fn>
struct ClapGuard;

template <typename R, typename... Args, R (*Fn)(Args...)>
struct ClapGuard<Fn>
{
  static R Call(Args... args) noexcept
  {
    try
    {
      return Fn(args...);
    }
    catch (...)
    {
      if constexpr (!std::is_void_v<R>) return R{};
    }
  }
};

template <auto Fn>
inline constexpr auto kGuarded = &ClapGuard<Fn>::Call;
} // namespace iplug
