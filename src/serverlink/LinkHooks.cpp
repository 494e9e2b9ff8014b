/*
 * Builds the one hook table on first use and hands every caller that same instance.
 */
#include "serverlink/LinkHooks.h"

TServerLinkHooks& ServerLinkHooks() {
  static TServerLinkHooks hooks;
  return hooks;
}
