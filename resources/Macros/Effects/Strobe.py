# Flashes the selected devices' dimmers with a square wave: all together, or in
# a random-looking scatter.
import DmxApi

if DmxApi.QueryParams():
    DmxApi.AddTitle("Strobe")
    DmxApi.AddParam("Rate", "Hz", 0.5, 20.0, 5.0, True)
    DmxApi.AddIntParam("Flash length", "%", 1, 90, 30)
    DmxApi.AddSwitch2("Timing", "Together", "Scattered", 0)
    DmxApi.QueryParamsComplete()
else:
    rate = max(DmxApi.GetParamVal("Rate"), 0.01)
    flash = DmxApi.GetIntParamVal("Flash length") / 100.0
    scattered = DmxApi.GetSwitchVal("Timing") == 1
    count = DmxApi.GetNumSelDevices()
    for i in range(count):
        phase = ((i * 7) % 11) / 11.0 if scattered else 0.0
        DmxApi.SetDimmer(i, 0.5)
        DmxApi.OscDimmer(i, 1, 1.0 / rate, phase, 1.0, flash)
