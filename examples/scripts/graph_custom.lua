gRpm = -1
gSpeed = -1
gWater = -1
gOil = -1
gBattery = -1
gThrottle = -1
gLambda = -1
gLatAcc = -1

vRpm = 0
vSpeed = 0
vWater = 0
vOil = 0
vBattery = 0
vThrottle = 0
vLambda = 0
vLatAcc = 0

function Name()
	return "Custom Gauges"
end

function Setup()

	gRpm = NewGauge()

	SetName(gRpm, "Engine Speed")
	SetUnit(gRpm, "rpm")
	SetRange(gRpm, 0,10000)
	SetValueDecimals(gRpm,0)
	SetRangeDecimals(gRpm,0)
	SetRanges(gRpm,0,8000,8000,9000,9000,10000)
	UpdateNeedle(gRpm,0)
	

	gSpeed = NewGauge()

	SetName(gSpeed, "Vehicle Speed")
	SetUnit(gSpeed, "km/h")
	SetRange(gSpeed, 0,320)
	SetValueDecimals(gSpeed,1)
	SetRangeDecimals(gSpeed,0)
	SetRanges(gSpeed,0,250,250,290,290,320)
	UpdateNeedle(gSpeed,0)
	

	gWater = NewGauge()

	SetName(gWater, "Water Temp")
	SetUnit(gWater, "degC")
	SetRange(gWater, 0,140)
	SetValueDecimals(gWater,1)
	SetRangeDecimals(gWater,0)
	SetRanges(gWater,60,100,100,110,110,140)
	UpdateNeedle(gWater,0)
	

	gOil = NewGauge()

	SetName(gOil, "Oil Temp")
	SetUnit(gOil, "degC")
	SetRange(gOil, 0,160)
	SetValueDecimals(gOil,1)
	SetRangeDecimals(gOil,0)
	SetRanges(gOil,70,120,120,130,130,160)
	UpdateNeedle(gOil,0)
	

	gBattery = NewGauge()

	SetName(gBattery, "Battery")
	SetUnit(gBattery, "V")
	SetRange(gBattery, 8,16)
	SetValueDecimals(gBattery,2)
	SetRangeDecimals(gBattery,1)
	SetRanges(gBattery,12.5,14.8,11.5,12.5,14.8,16)
	UpdateNeedle(gBattery,0)
	

	gThrottle = NewGauge()

	SetName(gThrottle, "Throttle")
	SetUnit(gThrottle, "%")
	SetRange(gThrottle, 0,100)
	SetValueDecimals(gThrottle,1)
	SetRangeDecimals(gThrottle,0)
	SetRanges(gThrottle,0,0,0,0,0,0)
	UpdateNeedle(gThrottle,0)
	

	gLambda = NewGauge()

	SetName(gLambda, "Lambda")
	SetUnit(gLambda, "")
	SetRange(gLambda, 0.6,1.4)
	SetValueDecimals(gLambda,3)
	SetRangeDecimals(gLambda,2)
	SetRanges(gLambda,0.85,1.05,1.05,1.15,1.15,1.4)
	UpdateNeedle(gLambda,0)
	

	gLatAcc = NewGauge()

	SetName(gLatAcc, "Lateral Acc")
	SetUnit(gLatAcc, "g")
	SetRange(gLatAcc, -2,2)
	SetValueDecimals(gLatAcc,2)
	SetRangeDecimals(gLatAcc,1)
	SetRanges(gLatAcc,-1,1,1,1.5,1.5,2)
	UpdateNeedle(gLatAcc,0)
	

end

function Periodic()

	valBatt=ReceiveData(64,2)
	if valBatt > 284 then

	vRpm=ReceiveData(0,2)
	vSpeed=ReceiveData(4,2)/10
	vWater=ReceiveData(6,2) if vWater >= 32768 then vWater = vWater - 65536 end vWater = vWater/10
	vOil=ReceiveData(8,2) if vOil >= 32768 then vOil = vOil - 65536 end vOil = vOil/10
	vBattery=ReceiveData(10,2)/1000
	vThrottle=ReceiveData(2,2)/10
	vLambda=ReceiveData(18,2)/1000
	vLatAcc=ReceiveData(14,2) if vLatAcc >= 32768 then vLatAcc = vLatAcc - 65536 end vLatAcc = vLatAcc/1000

	UpdateNeedle(gRpm,vRpm)
	UpdateNeedle(gSpeed,vSpeed)
	UpdateNeedle(gWater,vWater)
	UpdateNeedle(gOil,vOil)
	UpdateNeedle(gBattery,vBattery)
	UpdateNeedle(gThrottle,vThrottle)
	UpdateNeedle(gLambda,vLambda)
	UpdateNeedle(gLatAcc,vLatAcc)

	end

end
