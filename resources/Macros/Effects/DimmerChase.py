# A chase across the selected devices' dimmers: each device's intensity swings
# from dark to the chosen level, one device after the other.
import DmxApi

if DmxApi.QueryParams():
    DmxApi.AddTitle("Dimmer chase")
    DmxApi.AddParam("Period", "s", 0.1, 30.0, 2.0, True)
    DmxApi.AddParam("Level", "%", 0.0, 100.0, 100.0, False)
    DmxApi.AddSwitch3("Shape", "Sine", "Square", "Triangle", 0)
    DmxApi.AddSwitch2("Direction", "Forward", "Backward", 0)
    DmxApi.QueryParamsComplete()
else:
    period = DmxApi.GetParamVal("Period")
    level = DmxApi.GetParamVal("Level") / 100.0
    shape = DmxApi.GetSwitchVal("Shape")
    backward = DmxApi.GetSwitchVal("Direction") == 1
    count = DmxApi.GetNumSelDevices()
    for i in range(count):
        step = count - 1 - i if backward else i
        DmxApi.SetDimmer(i, level / 2.0)
        DmxApi.OscDimmer(i, shape, period, float(step) / max(count, 1), level, 0.5)
