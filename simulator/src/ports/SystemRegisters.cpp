// The TL port: GCGetInfo's texts and version, and the interface list of this TL handle.
#include <GenTL/GenTL.h>
#include "core/Lists.h"
#include "core/State.h"
#include "ports/Descriptions.h"
#include "ports/FieldBlock.h"
#include "ports/ModuleFields.h"
#include "ports/ModuleRegisters.h"

namespace kdsim {
namespace {

constexpr std::uint32_t kPathSize = 512;

std::string InfoText(std::int32_t cmd) {
  const auto& texts = Sim().world.infoTexts;
  const auto it = texts.find(cmd);
  return it != texts.end() ? it->second : std::string();
}

const InterfaceModel* Selected(const System& tl, const Selector& selector) {
  return Sim().world.FindInterface(selector.Pick(tl.snapshot));
}

}  // namespace

void InstallSystemRegisters(System& tl) {
  using namespace GenTL;
  System* t = &tl;
  const Selector selector([t] { return t->snapshot.size(); });
  FieldBlock block;
  const std::int32_t texts[] = {TL_INFO_ID,     TL_INFO_VENDOR, TL_INFO_MODEL,      TL_INFO_VERSION,
                                TL_INFO_TLTYPE, TL_INFO_NAME,   TL_INFO_DISPLAYNAME};
  std::uint32_t slot = 0;
  for (const std::int32_t cmd : texts)
    block.Text(TextSlot(slot++), KDSIM_MODULE_TEXT_SIZE, [cmd] { return InfoText(cmd); });
  block.Text(TextSlot(slot), kPathSize, [] { return InfoText(TL_INFO_PATHNAME); })
      .UInt32(NumberSlot(0), [] { return Sim().world.versionMajor; })
      .UInt32(NumberSlot(1), [] { return Sim().world.versionMinor; })
      .Command(NumberSlot(2),
               [t] { return UpdateSnapshot(t->snapshot, InterfaceIds(Sim().world), nullptr); })
      .UInt32(
          NumberSlot(3), [selector] { return selector.Get(); },
          [selector](std::uint32_t v) { return selector.Set(v); })
      .UInt32(NumberSlot(4), [t] { return static_cast<std::uint32_t>(t->snapshot.size()); })
      .Text(SelectedTextSlot(0), KDSIM_MODULE_TEXT_SIZE,
            [t, selector] { return selector.Pick(t->snapshot); })
      .Text(SelectedTextSlot(1), KDSIM_MODULE_TEXT_SIZE,
            [t, selector] {
              const InterfaceModel* i = Selected(*t, selector);
              return i != nullptr ? i->displayName : std::string();
            })
      .Text(SelectedTextSlot(2), KDSIM_MODULE_TEXT_SIZE, [t, selector] {
        const InterfaceModel* i = Selected(*t, selector);
        return i != nullptr ? i->tlType : std::string();
      });
  block.Install(tl.registers, KDSIM_MODULE_INFO_BASE, KDSIM_MODULE_INFO_SIZE);
  InstallDescription(tl.registers, Kind::System);
}

}  // namespace kdsim
