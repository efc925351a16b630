// Boost.URL is used header-only; its compiled parts live in this one translation unit.
#include <boost/url/src.hpp>
