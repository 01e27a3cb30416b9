# The floor check against small graphs, each with the fault it must report (empty: none).
# Run as cmake -DLAYERS=<path of Layers.cmake> -P LayersTest.cmake.
cmake_minimum_required(VERSION 3.25)
include(${LAYERS})

set(floors base=0 engine=1 platform=1 low=2 high=2 top=3)
set(allowed high:low)

# name | links | a text the faults must hold, or nothing
function(check name links expected)
  string(REPLACE "," ";" links "${links}")
  mibo_layer_faults(faults FLOORS ${floors} ALLOWED ${allowed} LINKS ${links})
  if(expected STREQUAL "" AND faults)
    message(SEND_ERROR "${name}: unexpected faults: ${faults}")
  elseif(NOT expected STREQUAL "" AND NOT faults MATCHES "${expected}")
    message(SEND_ERROR "${name}: expected \"${expected}\", got \"${faults}\"")
  endif()
endfunction()

check("downward links" "engine>base,platform>base,low>engine,low>platform,high>low,top>high,top>base" "")
check("link up a floor" "engine>base,engine>low" "engine \\(floor 1\\) links low on the higher floor 2")
check("engine and platform stay apart" "platform>engine" "platform links engine on its own floor 1")
check("same floor not allowed" "low>high" "low links high on its own floor 2")
check("a library without a floor" "top>stranger" "stranger has no floor")

# A circle can only come through allowed links of one floor.
set(allowed a:b b:c c:a)
set(floors a=0 b=0 c=0)
check("circle" "a>b,b>c,c>a" "circle: a > b > c > a")
