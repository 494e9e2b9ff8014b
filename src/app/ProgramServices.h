#pragma once
// Every answer a lower library asks of a higher one, made and installed once for the run and
// taken back before they go.

#include <memory>

class TProgramServicesParts;

class TProgramServices {
public:
  TProgramServices();
  ~TProgramServices();
  TProgramServices(const TProgramServices&) = delete;
  TProgramServices& operator=(const TProgramServices&) = delete;

private:
  std::unique_ptr<TProgramServicesParts> FParts;
};
