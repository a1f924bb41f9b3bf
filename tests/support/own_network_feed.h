#pragma once
// A GTFS feed of a network unlike the built-in catalogue, written by the tests: stations of
// today's network the catalogue lacks (오송, 광주송정, 서대구, 수서, 김천 (구미), 진부 (오대산)),
// lines of its own, one of 111 stations in all (no trip over 98) with more than 99 trains a
// direction, routes that are train classes (KTX, KTX-산천, KTX-이음, SRT, ITX-청춘, ITX-새마을,
// ITX-마음, 무궁화, 누리로), trains running Monday to Friday, at weekends and on odd days,
// stations made of platforms under a parent, stops of one name, two distinct stations both
// called 판교, a bus route and a rail route whose class cannot be told.

#include <string_view>

#include "tests/support/feed_model.h"

namespace tavimo::testing {

// The week the feed is read over: from Monday 2026-01-05.
inline constexpr std::string_view kOwnFeedWeek = "2026-01-05";

FeedFiles ownNetworkFeed();

}  // namespace tavimo::testing
