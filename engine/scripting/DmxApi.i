/* The DmxApi extension module: SWIG generates its argument conversion. */
%module DmxApi

%{
#include "engine/scripting/DmxApi.h"
%}

%include "engine/scripting/DmxApi.h"

/* Arguments that fit neither form of GetAttributeVal raise NotImplementedError,
   as scripts written for the module expect, with SWIG's own text. */
%pythoncode %{
def GetAttributeVal(*args):
    try:
        return _DmxApi.GetAttributeVal(*args)
    except TypeError as error:
        if str(error).startswith("Wrong number or type of arguments for overloaded function"):
            raise NotImplementedError(str(error)) from None
        raise
%}
