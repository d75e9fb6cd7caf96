# Moving heads draw circles around a centre position; the devices can be spread
# around the circle so that they never point the same way.
import DmxApi

if DmxApi.QueryParams():
    DmxApi.AddTitle("Pan/tilt circle")
    DmxApi.AddParam("Period", "s", 0.5, 60.0, 4.0, True)
    DmxApi.AddParam("Size", "%", 0.0, 100.0, 25.0, False)
    DmxApi.AddParam("Centre pan", "%", 0.0, 100.0, 50.0, False)
    DmxApi.AddParam("Centre tilt", "%", 0.0, 100.0, 50.0, False)
    DmxApi.AddSwitch2("Spread", "Together", "Around the circle", 1)
    DmxApi.QueryParamsComplete()
else:
    period = DmxApi.GetParamVal("Period")
    size = DmxApi.GetParamVal("Size") / 100.0
    pan = DmxApi.GetParamVal("Centre pan") / 100.0
    tilt = DmxApi.GetParamVal("Centre tilt") / 100.0
    spread = DmxApi.GetSwitchVal("Spread") == 1
    count = DmxApi.GetNumSelDevices()
    for i in range(count):
        offset = float(i) / count if spread and count > 0 else 0.0
        DmxApi.SetPanTilt(i, pan, tilt)
        # Tilt runs a quarter cycle behind pan: together they trace a circle.
        DmxApi.OscPan(i, 0, period, offset, size, 0.5)
        DmxApi.OscTilt(i, 0, period, (offset + 0.25) % 1.0, size, 0.5)
