import unittest

import support  # noqa: F401  (sets the import path)
from kelgen import names


class WordSplitting(unittest.TestCase):
    def test_word_boundaries(self):
        cases = {
            "subComponent": ["sub", "Component"],
            "PWMSettings": ["PWM", "Settings"],
            "Bat0Percent": ["Bat", "0", "Percent"],
            "collisionsCount10g": ["collisions", "Count", "10g"],
            "voltage1v2": ["voltage", "1v", "2"],
            "collisionCounter10G": ["collision", "Counter", "10", "G"],
            "UtmProbe7_5Mhz": ["Utm", "Probe", "7", "5", "Mhz"],
            "AScanPacket": ["A", "Scan", "Packet"],
            "ThermalFrame160x120": ["Thermal", "Frame", "160x", "120"],
        }
        for name, words in cases.items():
            with self.subTest(name=name):
                self.assertEqual(names.split_words(name), words)

    def test_bad_names(self):
        for name in ("", "has space", "dash-ed", "é", None, 3):
            with self.subTest(name=name):
                with self.assertRaises(names.NameError_):
                    names.split_words(name)


class NameForms(unittest.TestCase):
    # (definition name, UpperCamel, lowerCamel, snake), from the family descriptions.
    EXAMPLES = [
        # the name rules themselves
        ("EV", "Ev", "ev", "ev"),
        ("PWMSettings", "PwmSettings", "pwmSettings", "pwm_settings"),
        ("MaxAltitudeAGL", "MaxAltitudeAgl", "maxAltitudeAgl", "max_altitude_agl"),
        ("IN84", "In84", "in84", "in_84"),
        ("CE", "Ce", "ce", "ce"),
        ("UtmProbe7_5Mhz", "UtmProbe75Mhz", "utmProbe75Mhz", "utm_probe_7_5_mhz"),
        ("currentOBCTimeUs", "CurrentObcTimeUs", "currentObcTimeUs", "current_obc_time_us"),
        ("pDOP", "PDop", "pDop", "p_dop"),
        ("collisionCounter10G", "CollisionCounter10G", "collisionCounter10G", "collision_counter_10_g"),
        ("collisionCounter100G", "CollisionCounter100G", "collisionCounter100G", "collision_counter_100_g"),
        ("ThermalFrame160x120", "ThermalFrame160x120", "thermalFrame160x120", "thermal_frame_160x_120"),
        ("camEV", "CamEv", "camEv", "cam_ev"),
        ("voltage1v2", "Voltage1v2", "voltage1v2", "voltage_1v_2"),
        ("a0Temperature", "A0Temperature", "a0Temperature", "a_0_temperature"),
        ("subComponent", "SubComponent", "subComponent", "sub_component"),
        ("TimedOut", "TimedOut", "timedOut", "timed_out"),
        ("collisionsCount10g", "CollisionsCount10g", "collisionsCount10g", "collisions_count_10g"),
        # system family
        ("OK", "Ok", "ok", "ok"),
        ("totalFligthTime", "TotalFligthTime", "totalFligthTime", "total_fligth_time"),
        ("currentUTCTimeS", "CurrentUtcTimeS", "currentUtcTimeS", "current_utc_time_s"),
        ("timeToRespondMs", "TimeToRespondMs", "timeToRespondMs", "time_to_respond_ms"),
        ("shutDownDelayMs", "ShutDownDelayMs", "shutDownDelayMs", "shut_down_delay_ms"),
        ("secsSinceEpoch", "SecsSinceEpoch", "secsSinceEpoch", "secs_since_epoch"),
        ("remainingCapacity", "RemainingCapacity", "remainingCapacity", "remaining_capacity"),
        ("AlmostFull", "AlmostFull", "almostFull", "almost_full"),
        ("NoCard", "NoCard", "noCard", "no_card"),
        ("ModemAirShutdown", "ModemAirShutdown", "modemAirShutdown", "modem_air_shutdown"),
        ("offsetUs", "OffsetUs", "offsetUs", "offset_us"),
        ("timesync", "Timesync", "timesync", "timesync"),
        ("ObcUsbMode", "ObcUsbMode", "obcUsbMode", "obc_usb_mode"),
        ("SetPowerSaving", "SetPowerSaving", "setPowerSaving", "set_power_saving"),
        # camera family
        ("voltage5v", "Voltage5v", "voltage5v", "voltage_5v"),
        ("UHD", "Uhd", "uhd", "uhd"),
        ("FHD", "Fhd", "fhd", "fhd"),
        ("HDMI", "Hdmi", "hdmi", "hdmi"),
        ("LED", "Led", "led", "led"),
        ("sdError", "SdError", "sdError", "sd_error"),
        ("ManuaIso", "ManuaIso", "manuaIso", "manua_iso"),
        ("Rotated180Deg", "Rotated180Deg", "rotated180Deg", "rotated_180_deg"),
        ("recordingStatus", "RecordingStatus", "recordingStatus", "recording_status"),
        ("sdRecTimeRemaining", "SdRecTimeRemaining", "sdRecTimeRemaining", "sd_rec_time_remaining"),
        ("mcuTemp", "McuTemp", "mcuTemp", "mcu_temp"),
        ("RecCommand", "RecCommand", "recCommand", "rec_command"),
        # sensors family
        ("rangeSigma", "RangeSigma", "rangeSigma", "range_sigma"),
        ("PayloadHighG", "PayloadHighG", "payloadHighG", "payload_high_g"),
        ("AvionicsFcImu1", "AvionicsFcImu1", "avionicsFcImu1", "avionics_fc_imu_1"),
        ("AvionicsDsmImu1", "AvionicsDsmImu1", "avionicsDsmImu1", "avionics_dsm_imu_1"),
        ("posCovStatus", "PosCovStatus", "posCovStatus", "pos_cov_status"),
        ("numSat", "NumSat", "numSat", "num_sat"),
        # math, safety and other families
        ("p1", "P1", "p1", "p_1"),
        ("Bat0Percent", "Bat0Percent", "bat0Percent", "bat_0_percent"),
        ("Bat10Percent", "Bat10Percent", "bat10Percent", "bat_10_percent"),
        ("FlightStateNotAllowed", "FlightStateNotAllowed", "flightStateNotAllowed", "flight_state_not_allowed"),
        ("reserved", "Reserved", "reserved", "reserved"),
        ("AScanPacket", "AScanPacket", "aScanPacket", "a_scan_packet"),
        ("PWMChannels", "PwmChannels", "pwmChannels", "pwm_channels"),
        ("EU", "Eu", "eu", "eu"),
        ("reverseMotorsTimerMS", "ReverseMotorsTimerMs", "reverseMotorsTimerMs", "reverse_motors_timer_ms"),
        ("collisionsCount50g", "CollisionsCount50g", "collisionsCount50g", "collisions_count_50g"),
        ("handHeld", "HandHeld", "handHeld", "hand_held"),
        ("neutralVariant", "NeutralVariant", "neutralVariant", "neutral_variant"),
    ]

    def test_examples(self):
        for name, upper, lower, snake in self.EXAMPLES:
            with self.subTest(name=name):
                self.assertEqual(names.upper_camel(name), upper)
                self.assertEqual(names.lower_camel(name), lower)
                self.assertEqual(names.snake(name), snake)

    def test_generated_member_names(self):
        # Accessors, signals and send slots as the family classes spell them.
        self.assertEqual("edit" + names.upper_camel("subComponent"), "editSubComponent")
        self.assertEqual("set" + names.upper_camel("pDOP"), "setPDop")
        self.assertEqual("set" + names.upper_camel("TimedOut"), "setTimedOut")
        self.assertEqual(names.lower_camel("EV") + "Received", "evReceived")
        self.assertEqual("send" + names.upper_camel("EV"), "sendEv")
        self.assertEqual(names.lower_camel("AScanPacket") + "Received", "aScanPacketReceived")
        self.assertEqual("send" + names.upper_camel("SetMaxAltitudeAGL"), "sendSetMaxAltitudeAgl")
        self.assertEqual(names.upper_camel("GetRobot") + "Id", "GetRobotId")
        self.assertEqual(names.upper_camel("Identification") + "Family", "IdentificationFamily")
        self.assertEqual(names.upper_camel("RemoteId") + "Family", "RemoteIdFamily")


if __name__ == "__main__":
    unittest.main()
