#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "foundation/Json.h"
#include "foundation/NodePool.h"

namespace {

// Room of every size class is distinct while in use, keeps what is written into it, and comes
// back for the next object of the same class once given back.
TEST(NodePoolTest, RoomIsDistinctAndReused) {
  const qint64 before = TNodePool::BytesInUse();
  std::vector<std::pair<void*, std::size_t>> taken;
  std::set<void*> seen;
  for (std::size_t size : {1, 8, 16, 17, 64, 88, 120, 255, 256}) {
    for (int i = 0; i < 100; ++i) {
      void* room = TNodePool::Take(size);
      ASSERT_TRUE(seen.insert(room).second) << "size " << size;
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(room) % 16, 0u);
      std::memset(room, int(size & 0xFF), size);
      taken.emplace_back(room, size);
    }
  }
  EXPECT_GE(TNodePool::BytesInUse() - before, qint64(100 * (1 + 8 + 16 + 17 + 64 + 88 + 120)));
  for (auto [room, size] : taken) {
    const auto* bytes = static_cast<const unsigned char*>(room);
    EXPECT_EQ(bytes[size - 1], size & 0xFF);
  }
  void* last = taken.back().first;
  for (auto [room, size] : taken) TNodePool::Give(room, size);
  EXPECT_EQ(TNodePool::BytesInUse(), before);
  // The last given back is the first taken again.
  void* again = TNodePool::Take(256);
  EXPECT_EQ(again, last);
  TNodePool::Give(again, 256);
  // Above the largest class the ordinary heap serves.
  void* large = TNodePool::Take(TNodePool::kLargest + 1);
  std::memset(large, 0, TNodePool::kLargest + 1);
  TNodePool::Give(large, TNodePool::kLargest + 1);
}

// Room given back by a thread that then ends serves the others; room taken on one thread may be
// given back on another.
TEST(NodePoolTest, ThreadsShareWhatTheyGiveBack) {
  const qint64 before = TNodePool::BytesInUse();
  std::vector<void*> fromWorker;
  std::thread worker([&] {
    for (int i = 0; i < 50; ++i) fromWorker.push_back(TNodePool::Take(48));
    for (int i = 25; i < 50; ++i) TNodePool::Give(fromWorker[i], 48);
  });
  worker.join();
  fromWorker.resize(25);
  EXPECT_EQ(TNodePool::BytesInUse() - before, 25 * 48);
  for (void* room : fromWorker) TNodePool::Give(room, 48);
  EXPECT_EQ(TNodePool::BytesInUse(), before);

  // Whatever this thread's own list holds, the worker's remains reachable: fifty objects of
  // the class come back without fault and distinct.
  std::set<void*> rooms;
  std::vector<void*> all;
  for (int i = 0; i < 100; ++i) {
    all.push_back(TNodePool::Take(48));
    EXPECT_TRUE(rooms.insert(all.back()).second);
  }
  for (void* room : all) TNodePool::Give(room, 48);
}

// What an ended thread gave back is taken before new room is cut from a block: otherwise every
// worker's nodes would stay unused while the heap grows.
TEST(NodePoolTest, EndedThreadsRoomComesBackFirst) {
  constexpr std::size_t kSize = 200;
  std::set<void*> fromWorker;
  std::thread worker([&] {
    std::vector<void*> rooms;
    for (int i = 0; i < 30; ++i) rooms.push_back(TNodePool::Take(kSize));
    fromWorker.insert(rooms.begin(), rooms.end());
    for (void* room : rooms) TNodePool::Give(room, kSize);
  });
  worker.join();
  ASSERT_EQ(fromWorker.size(), 30u);
  // This thread's own list of the class holds at most what earlier tests gave back.
  std::vector<void*> taken;
  std::size_t found = 0;
  for (int i = 0; i < 1000 && found < fromWorker.size(); ++i) {
    taken.push_back(TNodePool::Take(kSize));
    found += fromWorker.count(taken.back());
  }
  EXPECT_EQ(found, fromWorker.size());
  for (void* room : taken) TNodePool::Give(room, kSize);
}

// Nodes of every kind are made and freed through the pool's operators, derived ones with their
// own size.
TEST(NodePoolTest, NodesUseTheirOwnSize) {
  const qint64 before = TNodePool::BytesInUse();
  {
    std::unique_ptr<TJsonValue> root(PNew<TJsonValue>());
    for (int i = 0; i < 20; ++i) {
      TJsonValue* child = PNew<TJsonNoEmptyNumberZero>();
      child->SetKey(QString::number(i));
      child->SetString(QStringLiteral("wartość"));
      root->AddChild(child);
    }
    EXPECT_EQ(root->Count(), 20);
  }
  EXPECT_EQ(TNodePool::BytesInUse(), before);
}

}  // namespace
