# Runs once when the Python engine starts, before any effect script.
# Loading the module here makes a broken installation show in the console at once.
import DmxApi
